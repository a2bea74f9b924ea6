# spme_link_statically(TARGET): links TARGET as a static executable (-static
# -no-pie) when that is sound, and says at configure time what it decided.
# Not position-independent: a static PIE relocates every pointer in the
# static data of the libraries it holds (OpenMP's runtime, HDF5) at each
# start, which cost the batch run 66,000 instructions and 19 page faults.
#
# It is not sound with a sanitizer or profiling runtime: those come as shared
# libraries or need the dynamic loader, and a static link with them crashes
# before main. Packagers and CI systems add such flags through
# CMAKE_CXX_FLAGS, CMAKE_EXE_LINKER_FLAGS or their per-configuration
# variants (CXXFLAGS, LDFLAGS), so all of these are looked at; the option
# SPME_STATIC_LINK turns the static link off whatever the flags.

include_guard(GLOBAL)
include(CheckLinkerFlag)

option(SPME_STATIC_LINK "Link spme as a static executable where the flags allow it" ON)

# The options of the static link; cmake/Hdf5Output.cmake looks for them.
set(SPME_STATIC_LINK_OPTIONS -static -no-pie)

# The flags that rule out a static link: -fsanitize=..., -pg, --coverage,
# -fprofile-arcs, -fprofile-generate, -fprofile-instr-generate, ...
set(SPME_NON_STATIC_FLAG_PATTERN "(^| )(-fsanitize=|-pg( |$)|--coverage|-fprofile-)")

# Every flag variable a link of an executable of this build reads: the
# general ones, those of the build type, and those of every configuration a
# multi-configuration generator may build.
function(spme_link_flags out)
  set(flags "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
  set(configs ${CMAKE_BUILD_TYPE} ${CMAKE_CONFIGURATION_TYPES} Debug Release RelWithDebInfo MinSizeRel)
  foreach(config IN LISTS configs)
    string(TOUPPER "${config}" config)
    string(APPEND flags " ${CMAKE_CXX_FLAGS_${config}} ${CMAKE_EXE_LINKER_FLAGS_${config}}")
  endforeach()
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

function(spme_link_statically target)
  spme_link_flags(flags)
  set(reason "")
  if(NOT SPME_STATIC_LINK)
    set(reason "SPME_STATIC_LINK is OFF")
  elseif(SPME_SANITIZE)
    set(reason "SPME_SANITIZE is ON")
  elseif(SPME_BUILD_FUZZERS)
    set(reason "SPME_BUILD_FUZZERS is ON")
  elseif(flags MATCHES "${SPME_NON_STATIC_FLAG_PATTERN}")
    set(reason "the flags hold \"${CMAKE_MATCH_2}\"")
  else()
    check_linker_flag(CXX "-static;-no-pie" SPME_LINKER_LINKS_STATICALLY)
    if(NOT SPME_LINKER_LINKS_STATICALLY)
      set(reason "the linker does not take -static -no-pie")
    endif()
  endif()
  if(reason STREQUAL "")
    target_link_options(${target} PRIVATE ${SPME_STATIC_LINK_OPTIONS})
    message(STATUS "${target}: linked as a static executable")
  else()
    message(STATUS "${target}: linked dynamically: ${reason}")
  endif()
endfunction()
