# SPDX-License-Identifier: MIT
# The single_header target: every header of the library in one self-contained file,
# single_include/velkpp.hpp in the build tree, written by cmake/single_header.py (Python 3).
# VELKPP_INSTALL_SINGLE_HEADER builds it with everything else and installs it as
# include/velkpp.hpp. VELKPP_TEST_SINGLE_HEADER builds velkpp's own programs (tests,
# driver, examples) against it alone: each library header is then a one-line file that
# includes velkpp.hpp, and the source tree is off the include path.
option(VELKPP_INSTALL_SINGLE_HEADER "Install the single header include/velkpp.hpp" OFF)
option(VELKPP_TEST_SINGLE_HEADER "Build velkpp's own programs against the single header" OFF)

set(VELKPP_SINGLE_HEADER ${PROJECT_BINARY_DIR}/single_include/velkpp.hpp)
find_package(Python3 COMPONENTS Interpreter QUIET)
if(NOT Python3_Interpreter_FOUND)
  if(VELKPP_INSTALL_SINGLE_HEADER OR VELKPP_TEST_SINGLE_HEADER)
    message(FATAL_ERROR "velkpp: the single header needs Python 3 (on Debian: python3)")
  endif()
  add_custom_target(single_header
    COMMAND ${CMAKE_COMMAND} -E echo "single_header: Python 3 not found (on Debian: apt-get install python3)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()

# The script follows the includes itself; every header is a dependency, so a new one
# written later is picked up when CMake next runs.
file(GLOB_RECURSE velkpp_headers CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/velkpp/*.h ${PROJECT_SOURCE_DIR}/velkpp/*.hpp)
add_custom_command(OUTPUT ${VELKPP_SINGLE_HEADER}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/single_header.py
    ${PROJECT_SOURCE_DIR} ${VELKPP_SINGLE_HEADER}
  DEPENDS ${velkpp_headers} ${CMAKE_CURRENT_LIST_DIR}/single_header.py
    ${PROJECT_SOURCE_DIR}/LICENSE
  COMMENT "Single header: ${VELKPP_SINGLE_HEADER}"
  VERBATIM)
if(VELKPP_INSTALL_SINGLE_HEADER OR VELKPP_TEST_SINGLE_HEADER)
  set(velkpp_single_all ALL)
endif()
add_custom_target(single_header ${velkpp_single_all} DEPENDS ${VELKPP_SINGLE_HEADER})

if(VELKPP_TEST_SINGLE_HEADER)
  set(forward ${PROJECT_BINARY_DIR}/single_include_forward)
  file(REMOVE_RECURSE ${forward})
  foreach(header IN LISTS velkpp_headers)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
    file(WRITE ${forward}/${relative}
      "// Stands for ${relative}: the program is built against the single header.\n"
      "#include <velkpp.hpp>\n")
  endforeach()
  set_property(TARGET velkpp PROPERTY INTERFACE_INCLUDE_DIRECTORIES
    $<BUILD_INTERFACE:${forward}> $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/single_include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  add_dependencies(velkpp single_header)
endif()
