# pyx_add_package(NAME [DEPS lib...] [PRIVATE_DEPS lib...])
# One shared library per package folder; every .cpp in the folder is a source,
# every .h a public header installed under include/pyx/<NAME>/.
function(pyx_add_package NAME)
  cmake_parse_arguments(P "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _hdr CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${NAME} SHARED ${_src} ${_hdr})
  add_library(PYX::${NAME} ALIAS ${NAME})
  target_include_directories(${NAME} PUBLIC
    $<BUILD_INTERFACE:${PYX_INCLUDE_ROOT}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/pyx>)
  target_link_libraries(${NAME} PUBLIC ${P_DEPS} PRIVATE pyx_options ${P_PRIVATE_DEPS})
  target_compile_features(${NAME} PUBLIC cxx_std_20)
  set_target_properties(${NAME} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    OUTPUT_NAME pyx_${NAME})
  install(TARGETS ${NAME} EXPORT PYXTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${_hdr} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pyx/${NAME})
  set(PYX_PC_REQUIRES "")
  foreach(d ${P_DEPS})
    string(REPLACE "PYX::" "pyx-" d "${d}")
    if(d MATCHES "^pyx-")
      string(APPEND PYX_PC_REQUIRES " ${d}")
    endif()
  endforeach()
  set(PYX_PC_NAME ${NAME})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/pyx.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/pyx-${NAME}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/pyx-${NAME}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# The test programs share one precompiled header (the test framework and the
# standard library), which would otherwise be parsed again for every program.
# g++ 12 reports false out-of-bounds copies inside std::string in code
# compiled over the precompiled standard headers: the test programs leave
# those warnings out (the libraries keep them).
set(PYX_TEST_WARNINGS
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-array-bounds$<SEMICOLON>-Wno-stringop-overflow$<SEMICOLON>-Wno-stringop-overread>)

function(pyx_test_pch)
  if(TARGET pyx_test_pch)
    return()
  endif()
  add_executable(pyx_test_pch ${PROJECT_SOURCE_DIR}/tests/test_pch.cpp)
  target_link_libraries(pyx_test_pch PRIVATE GTest::gtest GTest::gmock pyx_options)
  target_compile_features(pyx_test_pch PRIVATE cxx_std_20)
  target_compile_options(pyx_test_pch PRIVATE ${PYX_TEST_WARNINGS})
  target_precompile_headers(pyx_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <cstring> <filesystem>
    <fstream> <functional> <limits> <map> <memory> <set> <sstream> <string> <vector>)
endfunction()

# pyx_add_gtests(PACKAGE LIBS...): one test program per .cpp of the folder,
# named <package>_<file>, so that each can be built and run on its own.
function(pyx_add_gtests PACKAGE)
  pyx_test_pch()
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(src ${_src})
    get_filename_component(stem ${src} NAME_WE)
    set(name ${PACKAGE}_${stem})
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock pyx_options)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_precompile_headers(${name} REUSE_FROM pyx_test_pch)
    target_compile_options(${name} PRIVATE ${PYX_TEST_WARNINGS})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "PYX_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  endforeach()
endfunction()
