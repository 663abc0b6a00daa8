# Build helpers shared by every folder: one static library per folder,
# one test executable per area, benchmarks built but not run by ctest.

set(TABULON_PCH_HEADERS
  <QtCore/QString> <QtCore/QVariant> <QtCore/QList> <QtCore/QHash> <QtCore/QMap>
  <QtCore/QObject> <QtGui/QColor> <QtWidgets/QWidget>)

set(TABULON_WARNINGS -Wall -Wextra -Winvalid-pch)

# Two shared precompiled headers (libraries, tests) instead of one per target:
# every target reuses them, so the Qt headers are parsed twice per build.
file(WRITE ${CMAKE_BINARY_DIR}/pch_stub.cpp "// precompiled header carrier\n")
add_library(tabulon_pch OBJECT ${CMAKE_BINARY_DIR}/pch_stub.cpp)
target_link_libraries(tabulon_pch PUBLIC Qt6::Widgets)
target_compile_options(tabulon_pch PRIVATE ${TABULON_WARNINGS})
target_precompile_headers(tabulon_pch PRIVATE ${TABULON_PCH_HEADERS})
add_library(tabulon_test_pch OBJECT ${CMAKE_BINARY_DIR}/pch_stub.cpp)
target_link_libraries(tabulon_test_pch PUBLIC Qt6::Widgets GTest::gtest)
target_compile_options(tabulon_test_pch PRIVATE ${TABULON_WARNINGS})
target_precompile_headers(tabulon_test_pch PRIVATE ${TABULON_PCH_HEADERS} <gtest/gtest.h>)

function(tabulon_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Qt6::Widgets)
  target_compile_options(${name} PRIVATE ${TABULON_WARNINGS})
  target_precompile_headers(${name} REUSE_FROM tabulon_pch)
endfunction()

# Every test executable gets the shared main(), which creates a QApplication
# on the offscreen platform and gives the process a private registry folder.
function(tabulon_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tabulon_testsupport GTest::gtest Qt6::Test Qt6::Widgets)
  target_compile_options(${name} PRIVATE ${TABULON_WARNINGS})
  target_precompile_headers(${name} REUSE_FROM tabulon_test_pch)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

function(tabulon_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
