# Installs the build tree into PREFIX and checks what lands there: the
# program, which runs, and the manual page.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file "${BINDIR}/spme" "${MANDIR}/man1/spme.1")
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "${file} is not installed")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/${BINDIR}/spme" --version OUTPUT_VARIABLE version RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version MATCHES "^spme ")
  message(FATAL_ERROR "the installed spme does not run: ${status} ${version}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
