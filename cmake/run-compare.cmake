# Runs PROG with ARGS and checks its exit status against RC and its standard output and
# standard error against the files OUT and ERR, byte for byte (an unset file: empty).
execute_process(
  COMMAND ${PROG} ${ARGS}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc STREQUAL "${RC}")
  message(FATAL_ERROR "exited with '${rc}', want '${RC}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
foreach(stream IN ITEMS out err)
  string(TOUPPER ${stream} file_var)
  set(want "")
  if(${file_var})
    file(READ ${${file_var}} want)
  endif()
  if(NOT "${${stream}}" STREQUAL "${want}")
    message(FATAL_ERROR "std${stream} differs from '${${file_var}}':\n${${stream}}")
  endif()
endforeach()
