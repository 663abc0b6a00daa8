#!/usr/bin/env bash
# Builds one libFuzzer target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ and runs it.
#
#   scripts/fuzz.sh                      lists the targets
#   scripts/fuzz.sh TARGET SECONDS       fuzzes for SECONDS, starting from the
#                                        seed corpus beside the target
#   scripts/fuzz.sh TARGET FILE...       runs the inputs once (a finding again)
#   scripts/fuzz.sh TARGET -minimize FILE
#                                        shrinks a crashing input
#
# New inputs collect in build-fuzz/corpus/TARGET, findings (crash-*, leak-*,
# timeout-*, oom-*) in build-fuzz/findings/TARGET. A run stops at its first
# finding; with FUZZ_KEEP_GOING=1 it records every finding and fuzzes on.
# FUZZ_JOBS sets the build's parallel jobs (default 4); further libFuzzer
# options go in FUZZ_OPTIONS.
set -euo pipefail
cd "$(dirname "$0")/.."

# The suite's packages, clang and its sanitizer and fuzzer libraries.
source scripts/packages.sh
TABULON_PACKAGES+=(clang libclang-rt-14-dev)
ensure_packages

build=build-fuzz
export CC=clang CXX=clang++
if [[ ! -f $build/build.ninja ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTABULON_FUZZ=ON >/dev/null
fi

if [[ $# -eq 0 ]]; then
  echo "targets:"
  for env in "$build"/fuzzers/*.env; do basename "$env" .env; done | sed 's/^/  /'
  exit 0
fi

name=${1#fuzz_}
shift
env_file=$build/fuzzers/$name.env
if [[ ! -f $env_file ]]; then
  echo "unknown fuzz target '$name'; run $0 without arguments for the list" >&2
  exit 2
fi
# shellcheck source=/dev/null
source "$env_file"

# The build itself runs no instrumented program, but keep leak checks out of it.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" --target "$FUZZ_TARGET" --parallel "${FUZZ_JOBS:-4}"

corpus=$build/corpus/$name
findings=$build/findings/$name
scratch=$build/tmp/$name
mkdir -p "$corpus" "$findings"
rm -rf "$scratch" && mkdir -p "$scratch"

export TMPDIR=$PWD/$scratch
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/fuzz-leaks.supp:print_suppressions=0}

options=(-max_len="$FUZZ_MAX_LEN" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
         -artifact_prefix="$PWD/$findings/")
if [[ -n $FUZZ_DICT ]]; then
  options+=(-dict="$FUZZ_DICT")
fi
# shellcheck disable=SC2206
options+=(${FUZZ_OPTIONS:-})

if [[ ${1:-} == -minimize ]]; then
  [[ $# -eq 2 ]] || { echo "usage: $0 TARGET -minimize FILE" >&2; exit 2; }
  exec "$FUZZ_BINARY" "${options[@]}" -minimize_crash=1 -runs=20000 -exact_artifact_path="$2.min" "$2"
fi

if [[ ${1:-} =~ ^[0-9]+$ ]]; then
  seconds=$1
  if [[ ${FUZZ_KEEP_GOING:-0} == 1 ]]; then
    options+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  exec "$FUZZ_BINARY" "${options[@]}" -max_total_time="$seconds" "$corpus" "$FUZZ_SEEDS"
fi

[[ $# -ge 1 ]] || { echo "usage: $0 TARGET SECONDS | FILE... | -minimize FILE" >&2; exit 2; }
exec "$FUZZ_BINARY" "${options[@]}" "$@"
