#!/usr/bin/env bash
# Builds the fuzz preset (clang, sanitizers), writes every target's seeds with
# the fixture writers and runs each libFuzzer target for a number of seconds
# on its own corpus, seeded. An input that crashes or hangs a target is kept in
# build/fuzz/findings/<target>/ and the script ends with 1.
#
#   Tools/fuzz.sh [seconds per target, default 60] [target ...]   (default: all)
#
# VAREK_JOBS sets the number of compile jobs (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
# Absolute paths: some targets work in a folder of their own.
root="$(pwd)"
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets=("$@")
cmake --preset fuzz >/dev/null
# Named targets are built alone, with the seed writer; otherwise everything.
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build --preset fuzz -j "${VAREK_JOBS:-3}" --target MakeFuzzSeeds "${targets[@]}"
else
    cmake --build --preset fuzz -j "${VAREK_JOBS:-3}"
fi

bin="$root/build/fuzz/Tests/Fuzz"
seeds="$root/build/fuzz/fuzz-seeds"
rm -rf "$seeds"
"$root/build/fuzz/Tools/MakeFuzzSeeds/MakeFuzzSeeds" "$seeds" >/dev/null

if [ ${#targets[@]} -eq 0 ]; then
    for program in "$bin"/fuzz_*; do
        [ -x "$program" ] && targets+=("$(basename "$program")")
    done
fi

failed=()
for target in "${targets[@]}"; do
    corpus="$root/build/fuzz/corpus/$target"
    findings="$root/build/fuzz/findings/$target"
    mkdir -p "$corpus" "$findings" "$seeds/$target"
    echo "== $target: ${seconds} s, $(ls "$seeds/$target" | wc -l) seeds"
    if ! "$bin/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "$seeds/$target" 2>"$findings/log.txt"; then
        failed+=("$target")
        tail -n 30 "$findings/log.txt"
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Findings in: ${failed[*]} (inputs under build/fuzz/findings/)"
    exit 1
fi
echo "All ${#targets[@]} targets ran ${seconds} s without a finding."
