#!/usr/bin/env bash
# Sets up a Debian machine for the suite, builds it, and starts it or runs its tests.
#   tools/suite.sh run              install what is missing, build, start the suite
#   tools/suite.sh test             install what is missing, build, run every test and fuzz
#                                   every file reader for a while (build-fuzz/, clang)
#   tools/suite.sh test --sanitize  the same in build-asan/, under ASan and UBSan
# Anything after "test" [--sanitize] goes to ctest (for example --schedule-random or -L app).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-httpserver-dev qt6-websockets-dev qt6-qpa-plugins qt6-translations-l10n
    libfluidsynth-dev libsndfile1-dev libmp3lame-dev libfftw3-dev
    fluid-soundfont-gm timgm6mb-soundfont fonts-dejavu-core fonts-noto-color-emoji fonts-wqy-microhei
    fluidsynth lame aubio-tools librsvg2-bin libxml2-utils pulseaudio pulseaudio-utils xvfb xauth
    libzip-dev libxcb1-dev openssl unzip hyperfine
    clang libclang-rt-14-dev llvm-14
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
    # The tests' own sound server, so that Qt Multimedia finds a microphone (a 440 Hz sine
    # source) and a speaker (a null sink) on a machine without sound. It lives in the build
    # folder, answers only on its own socket and is stopped on exit. Where it cannot start,
    # the recording tests check "No hay micrófono disponible." instead.
    pulse_pid=
    pace_pid=
    stop_test_sound_server() {
        if [ -n "$pace_pid" ]; then
            kill "$pace_pid" 2>/dev/null || true
            wait "$pace_pid" 2>/dev/null || true
            pace_pid=
        fi
        if [ -n "$pulse_pid" ]; then
            kill "$pulse_pid" 2>/dev/null || true
            wait "$pulse_pid" 2>/dev/null || true
            pulse_pid=
        fi
    }
    start_test_sound_server() { # start_test_sound_server <build folder>
        local run="$1/pulse" i
        rm -rf "$run"
        mkdir -p "$run/config" "$run/state"
        chmod 700 "$run"
        printf '%s\n' \
            "load-module module-null-sink sink_name=orvane_altavoz" \
            "load-module module-sine-source source_name=orvane_microfono frequency=440" \
            "load-module module-native-protocol-unix socket=$run/native auth-anonymous=1" \
            "set-default-sink orvane_altavoz" \
            "set-default-source orvane_microfono" >"$run/server.pa"
        # -n: no default configuration; home and state stay inside $run. As root PulseAudio
        # only warns (below the error log level) that it runs outside --system.
        env HOME="$run" XDG_CONFIG_HOME="$run/config" XDG_RUNTIME_DIR="$run" \
            PULSE_RUNTIME_PATH="$run" PULSE_STATE_PATH="$run/state" \
            pulseaudio -n -F "$run/server.pa" --daemonize=no --exit-idle-time=-1 \
            --use-pid-file=no --log-level=error --log-target="file:$run/server.log" \
            </dev/null >/dev/null 2>&1 &
        pulse_pid=$!
        trap stop_test_sound_server EXIT
        for i in $(seq 100); do
            [ -S "$run/native" ] && break
            kill -0 "$pulse_pid" 2>/dev/null || break
            sleep 0.1
        done
        if [ -S "$run/native" ]; then
            export PULSE_SERVER="unix:$run/native" PULSE_RUNTIME_PATH="$run"
            # The null speaker runs at the latency its streams ask for, up to 2 s when none
            # asks; the synthesiser's ALSA stream asks none, so every player's shutdown
            # waited up to 2 s. A silent stream asking 20 ms keeps the speaker's pace short.
            pacat --playback --latency-msec=20 --raw /dev/zero </dev/null >/dev/null 2>&1 &
            pace_pid=$!
        else
            stop_test_sound_server
            echo "PulseAudio did not start (see $run/server.log): the recording tests" \
                 "check \"No hay micrófono disponible.\" instead."
        fi
    }
    shift
    sanitize=
    if [ "${1:-}" = "--sanitize" ]; then
        sanitize=yes
        shift
    fi
    if [ -n "$sanitize" ]; then
        build build-asan -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON
        export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
        export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
        start_test_sound_server "$root/build-asan"
        ctest --test-dir "$root/build-asan" --output-on-failure --parallel "$(nproc)" "$@"
    else
        build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
        # The readers' libFuzzer targets alone (no programs, no staged suite); Debug keeps
        # the assertions, the build adds -O1.
        cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
            -DCMAKE_CXX_COMPILER=clang++ -DORVANE_FUZZ=ON
        cmake --build "$root/build-fuzz" --parallel "$(nproc)" --target orvane_fuzzers
        start_test_sound_server "$root/build"
        # The fuzz targets run there as the test "fuzz_targets": each target's seed corpus,
        # then 20 s of fuzzing; inputs found, crash artifacts and the files the targets
        # write stay in build-fuzz/fuzz-run/<target>/.
        ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)" "$@"
    fi
    ;;
*)
    echo "usage: tools/suite.sh run | test [--sanitize] [ctest options...]" >&2
    exit 2
    ;;
esac
