#!/usr/bin/env bash
# Builds the fuzz programs of the fuzz preset (clang, sanitizers), writes every target's seeds with
# the fixture writers and runs each libFuzzer target for a number of seconds
# on its own corpus, seeded. An input that crashes or hangs a target is kept in
# build/fuzz/findings/<target>/ and the script ends with 1.
#
#   Tools/fuzz.sh [seconds per target, default 60] [target ...]   (default: all)
#
# VAREK_JOBS sets the number of compile jobs (default 3), VAREK_FUZZ_JOBS the
# number of targets run at a time (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."
# Absolute paths: some targets work in a folder of their own.
root="$(pwd)"
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets=("$@")
cmake --preset fuzz >/dev/null
# Named targets are built alone, with the seed writer; otherwise every fuzz
# program (the rest of the preset, tests and the game, is not needed here).
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build --preset fuzz -j "${VAREK_JOBS:-3}" --target MakeFuzzSeeds "${targets[@]}"
else
    cmake --build --preset fuzz -j "${VAREK_JOBS:-3}" --target fuzz_programs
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

# VAREK_FUZZ_JOBS targets run at a time (default 1), each on its own core.
parallel="${VAREK_FUZZ_JOBS:-1}"
failedList="$root/build/fuzz/failed.txt"
: >"$failedList"
run_target() {
    local target="$1"
    local corpus="$root/build/fuzz/corpus/$target" findings="$root/build/fuzz/findings/$target"
    mkdir -p "$corpus" "$findings" "$seeds/$target"
    local count
    count=$(ls "$seeds/$target" | wc -l)
    if "$bin/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "$seeds/$target" 2>"$findings/log.txt"; then
        echo "== $target: ${seconds} s, $count seeds, no finding"
    else
        echo "== $target: ${seconds} s, $count seeds, a finding:"
        tail -n 30 "$findings/log.txt"
        echo "$target" >>"$failedList"
    fi
}
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
        wait -n || true
    done
    run_target "$target" &
done
wait

mapfile -t failed <"$failedList"
if [ ${#failed[@]} -gt 0 ]; then
    echo "Findings in: ${failed[*]} (inputs under build/fuzz/findings/)"
    exit 1
fi
echo "All ${#targets[@]} targets ran ${seconds} s without a finding."
