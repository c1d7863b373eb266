# SPDX-License-Identifier: MIT
# Runs PROG with ARGS, standard input from the file INPUT (none when unset), and
# checks: the exit status is RC; standard output equals the file OUT byte for byte
# (empty when unset); standard error equals the file ERR_FILE byte for byte, or
# matches the regular expression ERR (empty when neither is set). With STDOUT set,
# standard output goes to that file instead (/dev/full, say) and is not compared.
if(DEFINED INPUT)
  set(input INPUT_FILE ${INPUT})
endif()
if(DEFINED STDOUT)
  set(output OUTPUT_FILE ${STDOUT})
else()
  set(output OUTPUT_VARIABLE out)
endif()
execute_process(
  COMMAND ${PROG} ${ARGS}
  ${input}
  ${output}
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc STREQUAL "${RC}")
  message(FATAL_ERROR "exited with '${rc}', want '${RC}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
set(want "")
if(DEFINED OUT)
  file(READ ${OUT} want)
endif()
if(NOT DEFINED STDOUT AND NOT out STREQUAL want)
  string(LENGTH "${out}" out_len)
  string(LENGTH "${want}" want_len)
  message(FATAL_ERROR "stdout differs from '${OUT}' (${out_len} bytes, want ${want_len}):\n${out}")
endif()
if(DEFINED ERR_FILE)
  file(READ ${ERR_FILE} want_err)
  if(NOT err STREQUAL want_err)
    message(FATAL_ERROR "stderr differs from '${ERR_FILE}':\n${err}")
  endif()
elseif(DEFINED ERR)
  if(NOT err MATCHES "${ERR}")
    message(FATAL_ERROR "stderr does not match '${ERR}':\n${err}")
  endif()
elseif(NOT err STREQUAL "")
  message(FATAL_ERROR "wrote to standard error:\n${err}")
endif()
