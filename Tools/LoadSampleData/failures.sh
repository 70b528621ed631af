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

# Folder paths the engine cannot use, each named for what it is.
touch plain
expect 1 'plain is a file, not a folder' "$load" plain
ln -s loop loop
expect 1 'loop/Varek.BF: cannot be examined: Too many levels of symbolic links' "$load" loop
expect 1 'holds a backslash' "$make" 'back\slash'
[ ! -e 'back\slash' ] || { echo "FAILED: a folder with a backslash was made"; failed=1; }
mkdir 'back\slash'
expect 1 'holds a backslash' "$load" 'back\slash'

# An object that does not load is named from the engine's log, with exit 1:
# one byte of the sample's object 0x0E000401 makes it end before its last block.
mkdir broken && cp "Été/Varek.BF" broken/
if [ "$(stat -c %s broken/Varek.BF)" -ne 321856 ]; then
  echo "FAILED: the sample bigfile changed size: find the new place of object 0x0E000401's byte"; failed=1
else
  printf '\xb9' | dd of=broken/Varek.BF bs=1 seek=299015 conv=notrunc 2>/dev/null
  "$load" broken >out.txt 2>err.txt
  got=$?
  if [ $got -ne 1 ] ||
    ! grep -q "broken/Varek.BF: the engine's log: \[Error\] OBJ_ReadGao() - Object 0x0E000401 ends before" err.txt ||
    ! grep -q "broken/Varek.BF: the engine's log: \[Error\] Key e000401 did not load" err.txt; then
    echo "FAILED: an object that did not load -> exit $got:"; cat err.txt; failed=1
  fi
fi

# A write that fails half-way (here the file size limit; a full disk alike)
# names the system's reason and keeps the file that was there.
mkdir kept && cp "Été/Varek.BF" kept/
before=$(cksum <kept/Varek.BF)
expect 1 'kept/Varek.BF: cannot write: File too large' bash -c 'ulimit -f 4; trap "" XFSZ; exec "$0" "$1"' "$make" kept
[ "$(cksum <kept/Varek.BF)" = "$before" ] && [ "$(ls kept)" = "Varek.BF" ] ||
  { echo "FAILED: a failed write changed kept/ or left a file:"; ls -l kept; failed=1; }

# A report that cannot reach standard output is a failure.
for tool in "$make" "$load"; do
  "$tool" "Été" >/dev/full 2>err.txt
  got=$?
  if [ $got -ne 1 ] || ! grep -q 'cannot write the report to standard output: No space left on device' err.txt; then
    echo "FAILED: $tool to /dev/full -> exit $got:"; cat err.txt; failed=1
  fi
  "$tool" --help >/dev/full 2>/dev/null
  [ $? -eq 1 ] || { echo "FAILED: $tool --help to /dev/full is not exit 1"; failed=1; }
  "$tool" "Été" >&- 2>err.txt
  [ $? -eq 1 ] || { echo "FAILED: $tool with standard output closed is not exit 1"; cat err.txt; failed=1; }
done

# A bigfile that cannot be read: the engine's file exception, as one line.
if [ "$(id -u)" -ne 0 ]; then
  mkdir locked && cp "Été/Varek.BF" locked/ && chmod 000 locked/Varek.BF
  expect 1 'locked/Varek.BF: Access denied' "$load" locked
fi

# Without root, folders the user may not read or write are told with the reason.
if [ "$(id -u)" -ne 0 ]; then
  mkdir readonly && chmod 555 readonly
  expect 1 'Permission denied' "$make" readonly/data
  mkdir closed && chmod 000 closed
  expect 1 'closed/Varek.BF: cannot be examined: Permission denied' "$load" closed
fi

[ $failed -eq 0 ] && echo "tool failures: all reported"
exit $failed
