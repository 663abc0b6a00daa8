#!/usr/bin/env bash
# Builds everything into build/ and runs all tests.
# On a fresh Debian 12 machine it first installs the packages it needs.
set -euo pipefail
cd "$(dirname "$0")"

source scripts/packages.sh
ensure_packages

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}"
cmake --build build --parallel "$(nproc)"

runtime_dir="$(mktemp -d)"
chmod 700 "$runtime_dir"
trap 'rm -rf "$runtime_dir"' EXIT

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$runtime_dir"
cd build
dbus-run-session -- ctest --output-on-failure --parallel "$(nproc)" --timeout 300
