# Configures, builds and starts the probe under the flags of one case:
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCOMPILER=... -DFLAGS=... -DEXPECT=static|dynamic -P static_link_test.cmake
# FLAGS is a list of -D settings for the probe's configure. The probe must
# start and print its line, and the configure must report the link EXPECT
# names.
foreach(variable SOURCE_DIR WORK_DIR COMPILER EXPECT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/cmake/static_link_probe -B ${WORK_DIR}
    -DSPME_SOURCE_DIR=${SOURCE_DIR} -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_BUILD_TYPE=Release ${FLAGS}
  RESULT_VARIABLE status OUTPUT_VARIABLE configure_output ERROR_VARIABLE configure_output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configure failed:\n${configure_output}")
endif()
if(EXPECT STREQUAL "static")
  set(expected "probe: linked as a static executable")
else()
  set(expected "probe: linked dynamically")
endif()
string(FIND "${configure_output}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "configure did not report \"${expected}\":\n${configure_output}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE build_output ERROR_VARIABLE build_output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "build failed:\n${build_output}")
endif()

execute_process(COMMAND ${WORK_DIR}/probe RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status STREQUAL "0" OR NOT output STREQUAL "probe started\n")
  message(FATAL_ERROR "the probe did not start: status ${status}, output \"${output}\", errors \"${errors}\"")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
