#!/usr/bin/env bash
# Runs one fuzz target as a test: every input of its seed corpus, then fuzzing.
#   runfuzzer.sh <target> <seed corpus> <run folder> <malloc limit in MB> <seconds>
# The seed corpus is only read: the target works on a copy in the run folder, which also
# takes the inputs it finds, its crash artifacts and every file it writes.
set -euo pipefail
target=$1 seeds=$2 run=$3 memory=$4 seconds=$5

rm -rf "$run"
mkdir -p "$run/corpus" "$run/artifacts" "$run/tmp"
cp -R "$seeds/." "$run/corpus/"
cd "$run"

# FluidSynth loads banks with OpenMP, whose idle threads would spin between runs.
export TMPDIR="$run/tmp" TZ=UTC OMP_NUM_THREADS=1
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
"$target" -max_total_time="$seconds" -timeout=60 \
    -malloc_limit_mb="$memory" -rss_limit_mb=2560 \
    -artifact_prefix="$run/artifacts/" -print_final_stats=1 "$run/corpus" || status=$?
# The run folder goes with the next run (and with CI's machine): the inputs that failed are
# printed whole, so the log alone can bring them back as tests.
for input in "$run"/artifacts/*; do
    [ -f "$input" ] || continue
    echo "failing input $(basename "$input"), $(stat -c %s "$input") bytes, base64:"
    base64 -w 0 "$input"
    echo
done
exit "$status"
