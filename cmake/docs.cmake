# SPDX-License-Identifier: MIT
# The docs target: the API reference as HTML, written by Doxygen (docs/Doxyfile) from the
# public headers into build/<preset>/docs/html/. With VELKPP_WERROR, any Doxygen warning
# (an undocumented public member, a bad command) fails the target.
# Doxygen reads the headers through cmake/doxygen_filter.py, run by Python 3.
find_package(Doxygen QUIET)
find_package(Python3 COMPONENTS Interpreter QUIET)
if(NOT DOXYGEN_FOUND OR NOT Python3_Interpreter_FOUND)
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E echo "docs: Doxygen and Python 3 are needed (on Debian: apt-get install doxygen python3)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()

set(velkpp_docs_dir ${PROJECT_BINARY_DIR}/docs)
add_custom_target(docs
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${velkpp_docs_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${velkpp_docs_dir}
  COMMAND ${CMAKE_COMMAND} -E env
    VELKPP_VERSION=${PROJECT_VERSION}
    VELKPP_DOCS_OUTPUT=${velkpp_docs_dir}
    VELKPP_PYTHON=${Python3_EXECUTABLE}
    VELKPP_DOCS_WARN_AS_ERROR=$<IF:$<BOOL:${VELKPP_WERROR}>,FAIL_ON_WARNINGS,NO>
    ${DOXYGEN_EXECUTABLE} docs/Doxyfile
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "API reference: ${velkpp_docs_dir}/html/index.html"
  VERBATIM)
