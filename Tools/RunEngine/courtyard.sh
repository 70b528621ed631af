#!/bin/sh
# The sample courtyard drawn through the display driver: a few frames, then
# the screenshot's pixels where the camera must see the stone quad's checker
# and where it must see the clear colour around it.
# usage: courtyard.sh RunEngine sample-folder work-folder
set -u
run=$1 sample=$2 work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
cp "$sample/Varek.BF" "$sample/Hardware.INI" "$work/" || exit 1
# A short run ends before the actor reaches the third list (exit code 1).
"$run" --display "$work" 20 >/dev/null
shot="$work/Screenshot0000.BMP"
[ -f "$shot" ] || { echo "no screenshot written" >&2; exit 1; }
# 640 x 480, 24 bits, bottom-up rows of 1920 bytes after a 54-byte header.
pixel() { od -An -tx1 -j $((54 + (479 - $2) * 1920 + $1 * 3)) -N3 "$shot" | tr -d ' \n'; }
status=0
check() {
    got=$(pixel "$1" "$2")
    case " $3 " in
    *" $got "*) ;;
    *) echo "pixel ($1, $2) is $got (blue, green, red), not one of: $3" >&2; status=1 ;;
    esac
}
# The checker's two colours, doubled back from half grey: (32, 128, 224) and (192, 128, 48).
check 240 280 "e18120 3081c1"
check 200 250 "e18120 3081c1"
# Around it: the clear colour.
check 100 100 "000000"
check 400 300 "000000"
check 239 235 "000000"
exit $status
