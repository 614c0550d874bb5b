#!/usr/bin/env bash
# Installs what is missing, builds, and then starts the program ("run"), runs every test ("test"),
# writes pictures of the windows into build/shots ("shots") or syncs two ledgers through two
# real syncthing instances on this machine ("sync-e2e"; not part of "test": it needs syncthing
# and takes a minute or two).
# "run --program-only" builds the two programs alone, without tests and pictures: the
# quickest way to see the window on a fresh machine.
set -euo pipefail
cd "$(dirname "$0")/.."

# What the programs need to build and run.
PROGRAM_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins libqt6opengl6-dev qt6-charts-dev
                  libsqlcipher-dev libssl-dev libminizip-dev zlib1g-dev fonts-dejavu-core qt6-translations-l10n)
# What the tests, the pictures and the package checks need besides.
PACKAGES=("${PROGRAM_PACKAGES[@]}" libgtest-dev libbenchmark-dev fonts-wqy-microhei xvfb xauth poppler-utils
          desktop-file-utils shared-mime-info openssl lintian appstream man-db bash-completion)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

install_missing() {
  local missing=()
  local wanted=("${PACKAGES[@]}")
  if [ "${1:-}" = program ]; then wanted=("${PROGRAM_PACKAGES[@]}"); fi
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
  fi
}

# Optimised without debug information: linking the many test programs with it took
# most of a test run.
CONFIGURE=(-G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG")
# The tests are named each time: a "run --program-only" before left them out of build/.
WITH_TESTS=(-DTALLOWBY_TESTS=ON)

build() {
  cmake -S . -B build "${CONFIGURE[@]}" "${WITH_TESTS[@]}" "$@"
  cmake --build build -j "$(nproc)"
}

case "${1:-}" in
  run)
    if [ "${2:-}" = --program-only ]; then
      install_missing program
      cmake -S . -B build "${CONFIGURE[@]}" -DTALLOWBY_TESTS=OFF
      cmake --build build -j "$(nproc)" --target tallowby tallowby-cli
    elif [ -n "${2:-}" ]; then
      echo "usage: $0 run [--program-only]" >&2
      exit 2
    else
      install_missing
      build
    fi
    exec ./build/app/tallowby
    ;;
  test)
    install_missing
    build
    cd build
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 300
    ;;
  shots)
    install_missing
    cmake -S . -B build "${CONFIGURE[@]}" "${WITH_TESTS[@]}"
    cmake --build build -j "$(nproc)" --target tallowby-shots
    rm -rf build/shots
    QT_QPA_PLATFORM=offscreen TALLOWBY_NOW="${TALLOWBY_NOW:-2024-06-15 12:00:00}" LC_ALL=C.UTF-8 \
      ./build/bench/tallowby-shots build/shots
    # The main window's pages and the charts once more under a dark desktop theme.
    QT_QPA_PLATFORM=offscreen TALLOWBY_NOW="${TALLOWBY_NOW:-2024-06-15 12:00:00}" LC_ALL=C.UTF-8 \
      ./build/bench/tallowby-shots build/shots --dark main charts sidebar budget sync accounts
    ;;
  sync-e2e)
    PACKAGES=("${PROGRAM_PACKAGES[@]}" syncthing python3 bc)
    install_missing
    cmake -S . -B build "${CONFIGURE[@]}"
    cmake --build build -j "$(nproc)" --target tallowby-cli
    start=$(date +%s.%N)
    bench/sync_syncthing.sh build
    echo "whole run: $(echo "$(date +%s.%N) - $start" | bc) s"
    ;;
  *)
    echo "usage: $0 run [--program-only] | test | shots | sync-e2e" >&2
    exit 2
    ;;
esac
