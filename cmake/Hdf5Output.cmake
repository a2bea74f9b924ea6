# HDF5 output, optional: enabled when CMake finds the HDF5 C library (Debian's
# libhdf5-dev), else spme is built without it and `--format hdf5` says so.
#
# Sets SPME_HDF5_SOURCE, the core's source that writes (or refuses) HDF5, and
# defines spme_use_hdf5(TARGET) for a copy of the core library and
# spme_link_hdf5_executable(TARGET) for the program.
#
# Linking: the shared libhdf5.so cannot go into the static `spme`, so a target with the property SPME_HDF5_STATIC links
# the static archives libhdf5.a, libsz.a, libaec.a and libz.a instead;
# everything else (the tests, the sanitizer and fuzz builds) links the shared
# libraries. When the archives are missing or do not link statically, `spme`
# is linked dynamically, and configuring says so. The linker then warns that
# dlopen in a static program needs glibc's shared libraries at run time: the
# call is in HDF5's filter-plugin loader, which spme never uses (it writes
# no filtered datasets), so the warning is expected and harmless.

include(CheckCXXSourceCompiles)

set(SPME_HDF5_SOURCE output/hdf5_unavailable.cpp)
set(SPME_HDF5_STATIC_LIBRARIES "")
unset(SPME_HDF5_STATIC_LIBRARIES CACHE)
# FindHDF5 asks a C compiler (through HDF5's h5cc) where the library is.
include(CheckLanguage)
check_language(C)
if(CMAKE_C_COMPILER)
  enable_language(C)
  find_package(HDF5 COMPONENTS C QUIET)
endif()
if(NOT HDF5_FOUND)
  message(STATUS "HDF5 output: disabled (the HDF5 C library was not found; Debian: libhdf5-dev)")
else()
  set(SPME_HDF5_SOURCE output/hdf5_file.cpp)
  # The archives beside the shared libraries.
  foreach(library IN LISTS HDF5_C_LIBRARIES)
    if(library MATCHES "libhdf5\\.so$")
      get_filename_component(spme_hdf5_dir "${library}" DIRECTORY)
    endif()
  endforeach()
  find_library(SPME_HDF5_ARCHIVE NAMES libhdf5.a HINTS ${spme_hdf5_dir} ${HDF5_LIBRARY_DIRS} NO_DEFAULT_PATH)
  find_library(SPME_SZ_ARCHIVE NAMES libsz.a)
  find_library(SPME_AEC_ARCHIVE NAMES libaec.a)
  find_library(SPME_Z_ARCHIVE NAMES libz.a)
  if(SPME_HDF5_ARCHIVE AND SPME_SZ_ARCHIVE AND SPME_AEC_ARCHIVE AND SPME_Z_ARCHIVE)
    set(spme_archives ${SPME_HDF5_ARCHIVE} ${SPME_SZ_ARCHIVE} ${SPME_AEC_ARCHIVE} ${SPME_Z_ARCHIVE} dl m)
    set(CMAKE_REQUIRED_INCLUDES ${HDF5_C_INCLUDE_DIRS})
    set(CMAKE_REQUIRED_LINK_OPTIONS -static -no-pie)
    set(CMAKE_REQUIRED_LIBRARIES ${spme_archives})
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles("#include <hdf5.h>
int main() { return H5Fcreate(\"x\", H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT) < 0; }" SPME_HDF5_LINKS_STATICALLY)
    unset(CMAKE_REQUIRED_INCLUDES)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    unset(CMAKE_REQUIRED_LIBRARIES)
    unset(CMAKE_REQUIRED_QUIET)
    if(SPME_HDF5_LINKS_STATICALLY)
      set(SPME_HDF5_STATIC_LIBRARIES ${spme_archives})
    endif()
  endif()
  message(STATUS "HDF5 output: enabled (HDF5 ${HDF5_VERSION})")
endif()
# For the functions, which other folders (bench/) call too.
set(SPME_HDF5_FOUND "${HDF5_FOUND}" CACHE INTERNAL "")
set(SPME_HDF5_INCLUDE_DIRS "${HDF5_C_INCLUDE_DIRS}" CACHE INTERNAL "")
set(SPME_HDF5_DEFINITIONS "${HDF5_C_DEFINITIONS}" CACHE INTERNAL "")
set(SPME_HDF5_SHARED_LIBRARIES "${HDF5_C_LIBRARIES}" CACHE INTERNAL "")
set(SPME_HDF5_STATIC_LIBRARIES "${SPME_HDF5_STATIC_LIBRARIES}" CACHE INTERNAL "")

# The core library `target` (the sources of SPME_CORE_SOURCES) writes HDF5:
# its headers, and the libraries for whatever links the core.
function(spme_use_hdf5 target)
  if(NOT SPME_HDF5_FOUND)
    return()
  endif()
  target_include_directories(${target} SYSTEM PRIVATE ${SPME_HDF5_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE ${SPME_HDF5_DEFINITIONS})
  set(static "$<BOOL:$<TARGET_PROPERTY:SPME_HDF5_STATIC>>")
  foreach(library IN LISTS SPME_HDF5_STATIC_LIBRARIES)
    target_link_libraries(${target} INTERFACE "$<${static}:${library}>")
  endforeach()
  foreach(library IN LISTS SPME_HDF5_SHARED_LIBRARIES)
    target_link_libraries(${target} INTERFACE "$<$<NOT:${static}>:${library}>")
  endforeach()
endfunction()

# The program `target`: the static archives when it is linked statically.
function(spme_link_hdf5_executable target)
  if(NOT SPME_HDF5_FOUND)
    return()
  endif()
  get_target_property(options ${target} LINK_OPTIONS)
  if(NOT "-static" IN_LIST options)
    return()
  endif()
  if(SPME_HDF5_STATIC_LIBRARIES)
    set_target_properties(${target} PROPERTIES SPME_HDF5_STATIC ON)
    message(STATUS "HDF5 output: ${target} links the static HDF5 archives")
  else()
    list(REMOVE_ITEM options -static -no-pie)
    set_target_properties(${target} PROPERTIES LINK_OPTIONS "${options}")
    message(STATUS "HDF5 output: ${target} is linked dynamically (the static archives libhdf5.a, libsz.a, "
                   "libaec.a, libz.a were not found or do not link statically)")
  endif()
endfunction()
