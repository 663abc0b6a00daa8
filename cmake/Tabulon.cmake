# Build helpers shared by every folder: one static library per folder,
# one test executable per area, benchmarks built but not run by ctest.

set(TABULON_WARNINGS -Wall -Wextra -Winvalid-pch)

# Off compiles each source file by itself, so that a file that leans on
# what its unity batch included before it fails to build (scripts/compile-each.sh).
option(TABULON_UNITY_BUILD "Compile the sources of a target in unity batches" ON)

# Precompiled headers in tiers by the Qt modules a library may use. A library
# reuses the tier of the highest Qt module its DEPS name, so a library that
# links Qt6::Core only never sees a header of Qt GUI or Qt Widgets: an
# include of one fails to compile instead of slipping through the carrier.
set(TABULON_PCH_CORE_HEADERS
  <QtCore/QString> <QtCore/QVariant> <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QObject>)
set(TABULON_PCH_GUI_HEADERS ${TABULON_PCH_CORE_HEADERS} <QtGui/QColor>)
set(TABULON_PCH_WIDGETS_HEADERS ${TABULON_PCH_GUI_HEADERS} <QtWidgets/QWidget>)

file(WRITE ${CMAKE_BINARY_DIR}/pch_stub.cpp "// precompiled header carrier\n")
function(tabulon_pch_carrier name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINK" ${ARGN})
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/pch_stub.cpp)
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  target_compile_options(${name} PRIVATE ${TABULON_WARNINGS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()
tabulon_pch_carrier(tabulon_pch_core HEADERS ${TABULON_PCH_CORE_HEADERS} LINK Qt6::Core)
tabulon_pch_carrier(tabulon_pch_gui HEADERS ${TABULON_PCH_GUI_HEADERS} LINK Qt6::Gui)
# The Widgets tier (also the program's).
tabulon_pch_carrier(tabulon_pch HEADERS ${TABULON_PCH_WIDGETS_HEADERS} LINK Qt6::Widgets)
tabulon_pch_carrier(tabulon_test_pch HEADERS ${TABULON_PCH_WIDGETS_HEADERS} <gtest/gtest.h> LINK Qt6::Widgets GTest::gtest)

# The carrier for a list of dependencies: Widgets for Qt6::Widgets (and
# Qt6::PrintSupport, which builds on it), Gui for the modules on Qt GUI,
# Core otherwise.
function(tabulon_pch_tier out)
  set(tier tabulon_pch_core)
  foreach(dep ${ARGN})
    if(dep MATCHES "^Qt6::(Widgets|PrintSupport)$")
      set(${out} tabulon_pch PARENT_SCOPE)
      return()
    elseif(dep MATCHES "^Qt6::(Gui|Svg)$")
      set(tier tabulon_pch_gui)
    endif()
  endforeach()
  set(${out} ${tier} PARENT_SCOPE)
endfunction()

# The project's own libraries a target links, itself or through others.
function(tabulon_linked_targets target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(links ${current} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      if(TARGET ${link})
        get_target_property(imported ${link} IMPORTED)
        if(NOT imported)
          list(APPEND queue ${link})
        endif()
      endif()
    endforeach()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The Qt modules a target links, itself or through the project's own
# libraries.
function(tabulon_linked_qt_modules target out)
  tabulon_linked_targets(${target} libraries)
  set(modules "")
  foreach(current IN ITEMS ${target} ${libraries})
    get_target_property(links ${current} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(link MATCHES "^Qt6::(.+)$")
        list(APPEND modules ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES modules)
  set(${out} ${modules} PARENT_SCOPE)
endfunction()

# Stops the configuration when a target links a Qt module beyond the
# allowed ones (given without "Qt6::").
function(tabulon_check_qt_modules target)
  tabulon_linked_qt_modules(${target} modules)
  set(beyond ${modules})
  list(REMOVE_ITEM beyond ${ARGN})
  if(beyond)
    list(JOIN ARGN ", " allowed)
    list(JOIN beyond ", " linked)
    message(FATAL_ERROR "${target} may link Qt ${allowed} only, but links ${linked}.")
  endif()
endfunction()

# Stops the configuration when target links one of the forbidden libraries
# (a lower library reaching up to one that builds on it).
function(tabulon_check_not_linked_now target)
  tabulon_linked_targets(${target} linked)
  foreach(forbidden ${ARGN})
    if(forbidden IN_LIST linked)
      message(FATAL_ERROR "${target} must not link ${forbidden}.")
    endif()
  endforeach()
endfunction()

# The check above, once every folder has added its targets.
function(tabulon_check_not_linked target)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL tabulon_check_not_linked_now [[${target}]] ${ARGN})")
endfunction()

# A library links what its DEPS name and nothing more: every Qt module it
# includes must be among them. QT_ONLY names the Qt modules (without
# "Qt6::") the library may reach at all, through its DEPS too; checked once
# every folder has added its targets.
function(tabulon_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;QT_ONLY" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_compile_options(${name} PRIVATE ${TABULON_WARNINGS})
  tabulon_pch_tier(carrier ${ARG_DEPS})
  target_precompile_headers(${name} REUSE_FROM ${carrier})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${TABULON_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
  if(ARG_QT_ONLY)
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL tabulon_check_qt_modules [[${name}]] ${ARG_QT_ONLY})")
  endif()
endfunction()

# Every test executable gets the shared main(), which creates a QApplication
# on the offscreen platform and gives the process a private registry folder.
# RESOURCE_LOCK names a resource the tests of this executable share with
# each other (a service name on the session bus, say), so ctest runs them
# one at a time.
function(tabulon_tests name)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tabulon_testsupport GTest::gtest Qt6::Test Qt6::Widgets)
  target_compile_options(${name} PRIVATE ${TABULON_WARNINGS})
  target_precompile_headers(${name} REUSE_FROM tabulon_test_pch)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${TABULON_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
  set(_properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_RESOURCE_LOCK)
    list(APPEND _properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  # A parameterised test is named by its name generator; the parameter's
  # printed value (for a struct, its bytes, addresses among them) stays out.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES ${_properties})
endfunction()

# A benchmark program's main ends with testsupport::RunBenchmarks (or
# RunWidgetBenchmarks), so the program fails when a benchmark did not do
# its work.
function(tabulon_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tabulon_benchsupport benchmark::benchmark)
endfunction()
