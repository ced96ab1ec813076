# Installs the build tree into a prefix inside it, then configures, builds
# and runs examples/own_host against that prefix through find_package(kelifft),
# as someone who writes their own host would.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... [-DTOOLCHAIN=...] [-DEMULATOR=...] -P build_own_host.cmake
set(prefix ${BUILD_DIR}/install_test/prefix)
set(example ${BUILD_DIR}/install_test/own_host)
file(REMOVE_RECURSE ${BUILD_DIR}/install_test)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "failed (${code}): ${ARGN}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/own_host -B ${example} -DCMAKE_PREFIX_PATH=${prefix})
if(TOOLCHAIN)
  list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
run(${configure})
run(${CMAKE_COMMAND} --build ${example})
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
run(${emulator} ${example}/own_host)
if(NOT out STREQUAL "10 0\n-2.0000000000000004 -2\n-2 0\n")
  message(FATAL_ERROR "own_host printed:\n${out}")
endif()
message(STATUS "own_host, built against ${prefix}, printed the spectrum of 1 2 3 4")
