# SPDX-License-Identifier: MIT
# Each harness linked with a plain main that replays its committed corpus: the corpora
# run as ordinary tests with any compiler, under the asan preset's sanitizers too.
include(${CMAKE_CURRENT_LIST_DIR}/harnesses.cmake)

set(velkpp_fuzz_list ${VELKPP_FUZZ_HARNESSES})
while(velkpp_fuzz_list)
  list(POP_FRONT velkpp_fuzz_list name dir share)
  add_executable(${name}FuzzReplay ${CMAKE_CURRENT_LIST_DIR}/${name}Fuzz.cpp
    ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
  target_link_libraries(${name}FuzzReplay PRIVATE velkpp::velkpp velkpp_warnings)
  add_test(NAME FuzzReplay.${dir}
    COMMAND ${name}FuzzReplay ${CMAKE_CURRENT_LIST_DIR}/corpus/${dir})
  set_tests_properties(FuzzReplay.${dir} PROPERTIES LABELS fuzz-replay)
endwhile()
