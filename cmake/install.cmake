# SPDX-License-Identifier: MIT
# Installation: the headers under include/velkpp/, a CMake package exporting
# velkpp::velkpp under share/cmake/velkpp, velkpp.pc under share/pkgconfig, and the
# licence and change log under share/doc/velkpp.
# Only the library target is installed; velkpp_warnings stays in the build tree.
option(VELKPP_INSTALL "Generate the install rules" ${PROJECT_IS_TOP_LEVEL})
if(NOT VELKPP_INSTALL)
  return()
endif()

include(CMakePackageConfigHelpers)

set(VELKPP_INSTALL_CMAKEDIR ${CMAKE_INSTALL_DATADIR}/cmake/velkpp)
set(VELKPP_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_DATADIR}/pkgconfig)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/velkpp/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velkpp
  FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(TARGETS velkpp EXPORT velkppTargets)
install(EXPORT velkppTargets
  NAMESPACE velkpp::
  DESTINATION ${VELKPP_INSTALL_CMAKEDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/velkppConfig.cmake.in
  ${PROJECT_BINARY_DIR}/velkppConfig.cmake
  INSTALL_DESTINATION ${VELKPP_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/velkppConfigVersion.cmake
  COMPATIBILITY SameMajorVersion
  ARCH_INDEPENDENT)
install(FILES
  ${PROJECT_BINARY_DIR}/velkppConfig.cmake
  ${PROJECT_BINARY_DIR}/velkppConfigVersion.cmake
  DESTINATION ${VELKPP_INSTALL_CMAKEDIR})

# velkpp.pc finds the prefix from its own place (${pcfiledir}), so the installed
# tree stays usable when it is moved.
if(IS_ABSOLUTE ${VELKPP_INSTALL_PKGCONFIGDIR})
  set(VELKPP_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH VELKPP_PC_TO_PREFIX /prefix/${VELKPP_INSTALL_PKGCONFIGDIR} /prefix)
  string(REGEX REPLACE "/$" "" VELKPP_PC_TO_PREFIX "${VELKPP_PC_TO_PREFIX}")
  set(VELKPP_PC_PREFIX "\${pcfiledir}/${VELKPP_PC_TO_PREFIX}")
endif()
if(IS_ABSOLUTE ${CMAKE_INSTALL_INCLUDEDIR})
  set(VELKPP_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
else()
  set(VELKPP_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/velkpp.pc.in ${PROJECT_BINARY_DIR}/velkpp.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/velkpp.pc DESTINATION ${VELKPP_INSTALL_PKGCONFIGDIR})
