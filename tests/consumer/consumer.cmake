# SPDX-License-Identifier: MIT
# What the CMake consumer projects share.
#   velkpp_consumer_program()      the program ../main.cpp as a user builds it: linked with
#                                  velkpp::velkpp alone, every warning an error
#   velkpp_check_subproject(DIR)   for a consumer that builds velkpp's source tree DIR as part
#                                  of its own project (add_subdirectory, FetchContent): velkpp
#                                  adds its library and nothing else, although the consumer
#                                  enables testing
include_guard(GLOBAL)
set(VELKPP_CONSUMER_DIR ${CMAKE_CURRENT_LIST_DIR})

function(velkpp_consumer_program)
  add_executable(consumer ${VELKPP_CONSUMER_DIR}/main.cpp)
  target_link_libraries(consumer PRIVATE velkpp::velkpp)
  target_compile_options(consumer PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wformat=2 -Werror)
endfunction()

function(velkpp_check_no_own_targets dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" OR target STREQUAL "velkpp_warnings")
      message(FATAL_ERROR "velkpp added the target ${target} as a subproject")
    endif()
  endforeach()
  get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
  if(tests)
    message(FATAL_ERROR "velkpp added the tests ${tests} as a subproject")
  endif()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    velkpp_check_no_own_targets(${subdir})
  endforeach()
endfunction()

function(velkpp_check_subproject dir)
  foreach(opt VELKPP_BUILD_TESTS VELKPP_BUILD_DRIVER VELKPP_BUILD_EXAMPLES VELKPP_BUILD_BENCH
              VELKPP_BUILD_FUZZ VELKPP_INSTALL)
    if(${opt})
      message(FATAL_ERROR "${opt} is on although velkpp is not the top-level project")
    endif()
  endforeach()
  velkpp_check_no_own_targets(${dir})
  # The library target carries the include path, C++17 and the thread library, never
  # velkpp's warning flags.
  get_target_property(options velkpp::velkpp INTERFACE_COMPILE_OPTIONS)
  get_target_property(links velkpp::velkpp INTERFACE_LINK_LIBRARIES)
  if(options OR links MATCHES "velkpp_warnings")
    message(FATAL_ERROR "velkpp::velkpp passes on compile options: ${options} ${links}")
  endif()
endfunction()
