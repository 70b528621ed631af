# cmake -P: configures, builds and runs the consumer project; fails on any step.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run("configure" ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=Debug
    -DVAREK_ROOT=${ROOT})
run("build" ${CMAKE_COMMAND} --build ${BINARY} --target Consumer -j 3)
run("run" ${BINARY}/Consumer)
if(NOT last_output MATCHES "crc 340BC6D9")
  message(FATAL_ERROR "unexpected output of the consumer: ${last_output}")
endif()
