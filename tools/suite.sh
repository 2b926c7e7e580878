#!/usr/bin/env bash
# Sets up a Debian machine for the suite, builds it, and starts it or runs its tests.
#   tools/suite.sh run              install what is missing, build, start the suite
#   tools/suite.sh test             install what is missing, build, run every test
#   tools/suite.sh test --sanitize  the same in build-asan/, under ASan and UBSan
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-httpserver-dev qt6-websockets-dev qt6-qpa-plugins qt6-translations-l10n
    libfluidsynth-dev libsndfile1-dev libmp3lame-dev
    fluid-soundfont-gm timgm6mb-soundfont fonts-dejavu-core
    fluidsynth lame librsvg2-bin libxml2-utils pulseaudio xvfb xauth
    libzip-dev openssl unzip hyperfine
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=() p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

build() { # build <folder> <cmake options...>
    local dir=$1; shift
    cmake -S "$root" -B "$root/$dir" -G Ninja "$@"
    cmake --build "$root/$dir" --parallel "$(nproc)"
}

case "${1:-}" in
run)
    install_missing
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    launcher="$root/build/stage/tolvara"
    if [ -x "$launcher" ]; then
        exec "$launcher"
    fi
    echo "Built the libraries, tests and benchmarks; the suite has no program to start yet."
    ;;
test)
    install_missing
    if [ "${2:-}" = "--sanitize" ]; then
        build build-asan -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON
        export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
        export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
        ctest --test-dir "$root/build-asan" --output-on-failure --parallel "$(nproc)"
    else
        build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
        ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)"
    fi
    ;;
*)
    echo "usage: tools/suite.sh run | test [--sanitize]" >&2
    exit 2
    ;;
esac
