# libFuzzer targets for the readers of untrusted input. Off by default:
# scripts/fuzz.sh configures a separate build folder with clang and
# TABULON_FUZZ=ON, which instruments every library with coverage,
# AddressSanitizer and UndefinedBehaviorSanitizer and adds the targets.
option(TABULON_FUZZ "Build the libFuzzer targets (clang only; sanitizes every target)" OFF)

if(NOT TABULON_FUZZ)
  return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TABULON_FUZZ needs clang (configure with CXX=clang++)")
endif()

# Before the precompiled headers are made: every object shares these flags.
# -O1 keeps the runs fast; the Debug configuration keeps Qt's and our
# assertions, and the library assertions check every container index.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -O1 -D_GLIBCXX_ASSERTIONS)
add_link_options(-fsanitize=address,undefined)

# tabulon_fuzzer(NAME SOURCES ... DEPS ... CORPUS folder MAX_LEN bytes [DICT file])
# Makes the executable fuzz_<NAME> and writes fuzzers/<NAME>.env into the build
# folder: where the binary, its seed corpus and dictionary are and the
# longest input worth trying, for scripts/fuzz.sh.
function(tabulon_fuzzer)
  cmake_parse_arguments(ARG "" "NAME;CORPUS;MAX_LEN;DICT" "SOURCES;DEPS" ${ARGN})
  set(target fuzz_${ARG_NAME})
  add_executable(${target} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/common/testsupport/FuzzSupport.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} Qt6::Widgets)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set(dict "")
  if(ARG_DICT)
    set(dict "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DICT}")
  endif()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers/${ARG_NAME}.env CONTENT
"FUZZ_BINARY='$<TARGET_FILE:${target}>'
FUZZ_TARGET='${target}'
FUZZ_SEEDS='${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS}'
FUZZ_MAX_LEN='${ARG_MAX_LEN}'
FUZZ_DICT='${dict}'
")
endfunction()

add_subdirectory(common/richtext/fuzz ${CMAKE_BINARY_DIR}/fuzzers/richtext)
add_subdirectory(common/registry/fuzz ${CMAKE_BINARY_DIR}/fuzzers/registry)
add_subdirectory(common/profiles/fuzz ${CMAKE_BINARY_DIR}/fuzzers/profiles)
add_subdirectory(common/access/fuzz ${CMAKE_BINARY_DIR}/fuzzers/access)
add_subdirectory(common/engine/fuzz ${CMAKE_BINARY_DIR}/fuzzers/engine)
add_subdirectory(editor/shell/fuzz ${CMAKE_BINARY_DIR}/fuzzers/shell)
add_subdirectory(editor/document/fuzz ${CMAKE_BINARY_DIR}/fuzzers/document)
add_subdirectory(editor/sidepanel/fuzz ${CMAKE_BINARY_DIR}/fuzzers/sidepanel)
add_subdirectory(update/check/fuzz ${CMAKE_BINARY_DIR}/fuzzers/update)
add_subdirectory(update/installer/fuzz ${CMAKE_BINARY_DIR}/fuzzers/installer)
