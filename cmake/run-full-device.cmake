# SPDX-License-Identifier: MIT
# Runs PROG with ARGS and its standard output on /dev/full, a device that refuses every
# write, and checks that it notices: the exit status is RC (1 when unset) and standard
# error matches the regular expression ERR.
if(NOT DEFINED RC)
  set(RC 1)
endif()
execute_process(
  COMMAND ${PROG} ${ARGS}
  OUTPUT_FILE /dev/full
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc STREQUAL "${RC}")
  message(FATAL_ERROR "exited with '${rc}', want '${RC}'\nstderr:\n${err}")
endif()
if(NOT err MATCHES "${ERR}")
  message(FATAL_ERROR "stderr does not match '${ERR}':\n${err}")
endif()
