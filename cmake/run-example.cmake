# Runs PROG with ARGS, standard input from the file INPUT (none when unset), and
# checks: the exit status is RC; standard output equals the file OUT byte for byte
# (empty when unset); standard error matches the regular expression ERR (empty
# when unset).
if(DEFINED INPUT)
  set(input INPUT_FILE ${INPUT})
endif()
execute_process(
  COMMAND ${PROG} ${ARGS}
  ${input}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc STREQUAL "${RC}")
  message(FATAL_ERROR "exited with '${rc}', want '${RC}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
set(want "")
if(DEFINED OUT)
  file(READ ${OUT} want)
endif()
if(NOT out STREQUAL want)
  message(FATAL_ERROR "stdout differs from '${OUT}':\n${out}")
endif()
if(DEFINED ERR)
  if(NOT err MATCHES "${ERR}")
    message(FATAL_ERROR "stderr does not match '${ERR}':\n${err}")
  endif()
elseif(NOT err STREQUAL "")
  message(FATAL_ERROR "wrote to standard error:\n${err}")
endif()
