# Runs DRIVER with ARGS and checks: exit status 0, nothing on standard error, and
# standard output identical to the file GOLDEN, byte for byte.
execute_process(
  COMMAND ${DRIVER} ${ARGS}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "driver exited with '${rc}'")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "driver wrote to standard error:\n${err}")
endif()
file(READ ${GOLDEN} want)
if(NOT out STREQUAL want)
  string(LENGTH "${out}" out_len)
  string(LENGTH "${want}" want_len)
  message(FATAL_ERROR "transcript differs from ${GOLDEN} (${out_len} bytes, want ${want_len}):\n${out}")
endif()
string(SHA256 out_sha "${out}")
message(STATUS "transcript matches: ${out_sha}")
