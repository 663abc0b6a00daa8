#!/usr/bin/env bash
# Compiles every source file of the tree by itself: no unity batches and no
# precompiled headers, so a file that compiles only because a header came
# in before it (through the batch or the precompiled header) fails here.
# Only object files are built; nothing is linked or run.
#   scripts/compile-each.sh [build folder, default build-each] [jobs, default 3]
set -euo pipefail
cd "$(dirname "$0")/.."

dir="${1:-build-each}"
jobs="${2:-3}"

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTABULON_UNITY_BUILD=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null

# Every object file of a project source (generated sources such as moc
# output come along as the objects' prerequisites).
mapfile -t objects < <(ninja -C "$dir" -t targets all \
  | sed -n 's/^\(.*\.cpp\.o\): CXX_COMPILER.*/\1/p' | grep -v '_autogen/' | sort -u)
echo "compiling ${#objects[@]} files one by one in $dir"
ninja -C "$dir" -k 0 -j "$jobs" "${objects[@]}"
