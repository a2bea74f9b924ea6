# The Python module `spme`, optional: built when pybind11 is found and the
# Python it is for (/usr/bin/python3, or SPME_PYTHON_EXECUTABLE) has its
# headers, NumPy and SciPy (Debian: pybind11-dev, python3-dev,
# python3-numpy, python3-scipy). Configuring prints `Python module: enabled`
# or `Python module: disabled (why)`.
#
# Sets SPME_PYTHON_MODULE (ON when built) and defines spme_python_module()
# for src/CMakeLists.txt. The module links the position-independent copies
# of the libraries (spme_NAME_pic, which spme_folder makes when
# SPME_PYTHON_MODULE is on), since a shared module cannot take anything
# else; the program keeps its own.

option(SPME_BUILD_PYTHON "Build the Python module spme when pybind11, NumPy and SciPy are found" ON)
set(SPME_PYTHON_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python interpreter the module spme is built for")

set(SPME_PYTHON_MODULE OFF)
set(spme_python_why "")
if(NOT SPME_BUILD_PYTHON)
  set(spme_python_why "SPME_BUILD_PYTHON is OFF")
elseif(SPME_SANITIZE OR SPME_BUILD_FUZZERS)
  # The sanitizers' runtimes would have to be loaded before the interpreter.
  set(spme_python_why "an instrumented build, which ${SPME_PYTHON_EXECUTABLE} cannot load")
elseif(NOT EXISTS ${SPME_PYTHON_EXECUTABLE})
  set(spme_python_why "${SPME_PYTHON_EXECUTABLE} not found")
else()
  set(Python3_EXECUTABLE ${SPME_PYTHON_EXECUTABLE})
  find_package(Python3 COMPONENTS Interpreter Development.Module QUIET)
  if(NOT Python3_Development.Module_FOUND)
    set(spme_python_why "the headers of ${SPME_PYTHON_EXECUTABLE} were not found, Debian package python3-dev")
  else()
    find_package(pybind11 CONFIG QUIET)
    if(NOT pybind11_FOUND)
      set(spme_python_why "pybind11 was not found, Debian package pybind11-dev")
    else()
      execute_process(COMMAND ${SPME_PYTHON_EXECUTABLE} -c "import numpy, scipy.sparse"
                      RESULT_VARIABLE spme_python_imports OUTPUT_QUIET ERROR_QUIET)
      if(NOT spme_python_imports EQUAL 0)
        set(spme_python_why
            "NumPy or SciPy is missing for ${SPME_PYTHON_EXECUTABLE}, Debian packages python3-numpy and python3-scipy")
      else()
        set(SPME_PYTHON_MODULE ON)
      endif()
    endif()
  endif()
endif()
if(SPME_PYTHON_MODULE)
  message(STATUS "Python module: enabled (Python ${Python3_VERSION}, pybind11 ${pybind11_VERSION})")
else()
  message(STATUS "Python module: disabled (${spme_python_why})")
endif()
# For the tests, which say why they do not run.
set(SPME_PYTHON_MODULE ${SPME_PYTHON_MODULE} CACHE INTERNAL "")
set(SPME_PYTHON_WHY "${spme_python_why}" CACHE INTERNAL "")
# The package in the build tree: PYTHONPATH=<build>/python.
set(SPME_PYTHON_PATH ${PROJECT_BINARY_DIR}/python CACHE INTERNAL "")

# spme_python_module(FOLDER SOURCES file... DEPENDS folder... PACKAGE file...):
# the extension module spme._spme from the C++ of FOLDER, linking the
# libraries of the folders it depends on, and the package spme from the
# Python files FOLDER/spme/PACKAGE, together in <build>/python/spme. The
# folder's headers are seen as those of any folder (spme_folder).
function(spme_python_module name)
  cmake_parse_arguments(folder "" "" "SOURCES;DEPENDS;PACKAGE" ${ARGN})
  spme_include_root(${name} root)
  list(TRANSFORM folder_DEPENDS PREPEND spme_)
  list(TRANSFORM folder_DEPENDS APPEND _pic)
  list(TRANSFORM folder_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/${name}/)
  set(package ${SPME_PYTHON_PATH}/spme)
  # Without pybind11's link-time optimisation, which would only lengthen
  # the link of a module whose work is in the libraries it links.
  pybind11_add_module(spme_python MODULE NO_EXTRAS ${folder_SOURCES})
  set_target_properties(spme_python PROPERTIES OUTPUT_NAME _spme LIBRARY_OUTPUT_DIRECTORY ${package}
                                               CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(spme_python PRIVATE ${root})
  target_link_libraries(spme_python PRIVATE ${folder_DEPENDS} spme_numerics spme_warnings)
  set(installed "")
  foreach(file IN LISTS folder_PACKAGE)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${name}/spme/${file} ${package}/${file} COPYONLY)
    list(APPEND installed ${package}/${file})
  endforeach()
  # Installed where the interpreter looks for packages under the prefix
  # given at install time (the nearest to it, for /usr whose /usr/local
  # is searched too): the user's site for ~/.local, dist-packages for
  # /usr/local; any other prefix gets lib/pythonX.Y/site-packages, which
  # PYTHONPATH must then name.
  install(CODE "
    execute_process(COMMAND ${SPME_PYTHON_EXECUTABLE} -c [=[
import os, site, sys, sysconfig
prefix = os.path.realpath(sys.argv[1])
places = [site.getusersitepackages()] + site.getsitepackages()
found = [os.path.relpath(os.path.realpath(p), prefix) for p in places
         if os.path.realpath(p).startswith(prefix + os.sep)]
found.sort(key=lambda p: p.count(os.sep))
print(os.path.join(prefix, found[0]) if found else os.path.join(prefix, 'lib', 'python%d.%d' % sys.version_info[:2], 'site-packages'), end='')
]=] \"\${CMAKE_INSTALL_PREFIX}\" OUTPUT_VARIABLE spme_site RESULT_VARIABLE spme_site_status)
    if(NOT spme_site_status EQUAL 0)
      message(FATAL_ERROR \"${SPME_PYTHON_EXECUTABLE} cannot say where its packages go\")
    endif()
    file(INSTALL DESTINATION \"\${spme_site}/spme\" TYPE FILE FILES ${installed} \"$<TARGET_FILE:spme_python>\")
    message(STATUS \"Python module spme: \${spme_site}/spme\")
  ")
endfunction()
