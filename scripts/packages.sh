# Debian packages the suite builds, tests and runs with; sourced by test.sh and run.sh.
TABULON_PACKAGES=(
  cmake ninja-build g++ pkg-config lld
  qt6-base-dev libqt6sql6-sqlite qt6-svg-dev qt6-translations-l10n
  libpugixml-dev libzip-dev zlib1g-dev libsqlite3-dev
  libgtest-dev libbenchmark-dev libzint-dev
  fonts-dejavu-core dbus-daemon xvfb xauth poppler-utils
)

# Installs only what is missing, so a second run never touches apt.
ensure_packages() {
  local missing=()
  local p
  for p in "${TABULON_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}
