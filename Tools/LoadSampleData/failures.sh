#!/usr/bin/env bash
# The tools' answers to what users really give them: each failure is one line
# on standard error naming the file, with exit code 1 (2 for a wrong command
# line); folders with UTF-8 names work.
#   failures.sh MakeSampleData LoadSampleData
set -u
make=$1
load=$2
scratch=$(mktemp -d /tmp/varek-tools-XXXXXX)
trap 'chmod -R u+rwx "$scratch"; rm -rf "$scratch"' EXIT
cd "$scratch"
failed=0

# expect CODE PATTERN command...: the exit code, and standard error holding
# exactly one line that matches the pattern.
expect() {
  local code=$1 pattern=$2
  shift 2
  "$@" >out.txt 2>err.txt
  local got=$?
  if [ "$got" -ne "$code" ] || [ "$(wc -l <err.txt)" -ne 1 ] || ! grep -q -- "$pattern" err.txt; then
    echo "FAILED: $* -> exit $got (expected $code, one line matching '$pattern'):"
    cat err.txt
    failed=1
  fi
}

"$make" --help >out.txt 2>&1 && grep -q '^usage: MakeSampleData' out.txt && [ ! -e --help ] ||
  { echo "FAILED: MakeSampleData --help"; failed=1; }
"$load" --help >out.txt 2>&1 && grep -q '^usage: LoadSampleData' out.txt ||
  { echo "FAILED: LoadSampleData --help"; failed=1; }
"$load" --bad >/dev/null 2>&1; [ $? -eq 2 ] || { echo "FAILED: LoadSampleData --bad is not exit 2"; failed=1; }

expect 1 'missing/Varek.BF: not found' "$load" missing
mkdir -p folder/Varek.BF
expect 1 'folder/Varek.BF: is a directory' "$load" folder
mkdir fifo && mkfifo fifo/Varek.BF
expect 1 'fifo/Varek.BF: is a FIFO' "$load" fifo
mkdir device && ln -s /dev/null device/Varek.BF
expect 1 'device/Varek.BF: is a device' "$load" device

# A data folder with a UTF-8 name loads.
mkdir "Été" && "$make" "Été" >/dev/null && "$load" "Été" >out.txt 2>err.txt && grep -q 'SampleRecord' out.txt ||
  { echo "FAILED: UTF-8 folder"; cat err.txt; failed=1; }

# A path past the file system's limit is named with the limit.
long="$scratch/$(printf 'a%.0s' $(seq 250))"
mkdir "$long" && "$make" "$long" >/dev/null
expect 1 'takes paths of at most 255' "$load" "$long"

# A bigfile that cannot be read: the engine's file exception, as one line.
if [ "$(id -u)" -ne 0 ]; then
  mkdir locked && cp "Été/Varek.BF" locked/ && chmod 000 locked/Varek.BF
  expect 1 'locked/Varek.BF: Access denied' "$load" locked
fi

[ $failed -eq 0 ] && echo "tool failures: all reported"
exit $failed
