# Keeps the default (test) build light: a fast linker, line-level debug
# information and a compiler cache when one is installed.
include(CheckLinkerFlag)

# Line tables are enough for a failing test's backtrace; full debug
# information made up most of the build folder and of the link time.
set(TABULON_DEBUG_INFO "-g1" CACHE STRING "Debug information flags for Debug builds (-g for full)")
set(CMAKE_CXX_FLAGS_DEBUG "${TABULON_DEBUG_INFO}" CACHE STRING "" FORCE)

check_linker_flag(CXX "-fuse-ld=lld" TABULON_HAVE_LLD)
if(TABULON_HAVE_LLD)
  add_link_options("-fuse-ld=lld")
endif()

find_program(TABULON_CCACHE ccache)
if(TABULON_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # Precompiled headers need these sloppiness settings to be cached at all.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" ${TABULON_CCACHE})
endif()
