#!/usr/bin/env bash
# Tests may write only inside their temporary folders. Run by ctest before and after the
# tests: lists the files of the source tree, the staged suite and the test binaries'
# folders (each test's working folder), files with their size and time, and fails when a
# file or folder appeared or a file changed between the two.
#   tools/treestate.sh record|check <source folder> <build folder>
set -euo pipefail

mode=$1 source=$2 build=$3
state="$build/Testing/tree-state.txt"

list() {
    {
        find "$source" \( -path "$source/build*" -o -path "$source/.git" \) -prune -o \
            -type f -printf 'source/%P\t%s\t%T@\n'
        if [ -d "$build/stage" ]; then
            find "$build/stage" -type f -printf 'stage/%P\t%s\t%T@\n' -o -printf 'stage/%P/\n'
        fi
        find "$build" \( -name CMakeFiles -o -name '*_autogen' -o -name stage \) -prune -o \
            -type f -name '*_tests' -perm -u+x -printf '%h\n' | sort -u |
            while read -r dir; do
                find "$dir" -mindepth 1 -maxdepth 1 \( -type f -printf "${dir#"$build"/}/%P\t%s\t%T@\n" \
                    -o -printf "${dir#"$build"/}/%P/\n" \)
            done
    } | LC_ALL=C sort
}

case "$mode" in
record)
    mkdir -p "$(dirname "$state")"
    list >"$state"
    ;;
check)
    changed=$(list | LC_ALL=C comm -13 "$state" - | cut -f1)
    if [ -n "$changed" ]; then
        echo "The tests wrote outside their temporary folders:"
        printf '%s\n' "$changed" | sed 's/^/  /'
        exit 1
    fi
    echo "No test wrote outside its temporary folders."
    ;;
*)
    echo "usage: tools/treestate.sh record|check <source folder> <build folder>" >&2
    exit 2
    ;;
esac
