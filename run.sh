#!/usr/bin/env bash
# Builds the editor into build/ and starts it on the sample report.
# On a fresh Debian 12 machine it first installs the packages it needs.
# Arguments are passed to the editor instead of the sample report.
set -euo pipefail
cd "$(dirname "$0")"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
run.sh: no display found ($DISPLAY and $WAYLAND_DISPLAY are empty).
The editor is a desktop program and needs a display. Without one, run it
under a virtual X server:

    xvfb-run -a ./run.sh

(the packages xvfb and xauth are installed by this script and by ./test.sh).
MSG
  source scripts/packages.sh
  ensure_packages
  exit 2
fi

source scripts/packages.sh
ensure_packages

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}"
cmake --build build --parallel "$(nproc)" --target tledt56

if [ "$#" -gt 0 ]; then
  exec build/editor/app/tledt56 "$@"
fi

sample=""
for candidate in examples/sample.tlp examples/*.tlp; do
  if [ -f "$candidate" ]; then
    sample="$candidate"
    break
  fi
done
if [ -z "$sample" ]; then
  echo "run.sh: no sample report (*.tlp) in examples/; starting the editor without one." >&2
  exec build/editor/app/tledt56
fi
exec build/editor/app/tledt56 "$(realpath "$sample")"
