#!/bin/sh
# The sample courtyard drawn through the display driver: a few frames, then
# the screenshot's pixels where the camera must see the cube's checker, the
# tiles of a 32-bit, a paletted and a DXT texture, the half-transparent tile
# and the lit tile, and where it must see the clear colour around them.
# usage: courtyard.sh RunEngine sample-folder work-folder
set -u
run=$1 sample=$2 work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
# The front end needs its menus from the data archive.
cp "$sample/Varek.BF" "$sample/Hardware.INI" "$sample/KVTData.BF" "$work/" || exit 1
# A short run ends before the actor reaches the third list (exit code 1).
"$run" --display --plain "$work" 20 >/dev/null
shot="$work/Screenshot0000.BMP"
[ -f "$shot" ] || { echo "no screenshot written" >&2; exit 1; }
. "$(dirname "$0")/pixels.sh"
status=0
check() {
    got=$(pixel "$1" "$2")
    case " $3 " in
    *" $got "*) ;;
    *) echo "pixel ($1, $2) is $got (blue, green, red), not one of: $3" >&2; status=1 ;;
    esac
}
# Blue, green and red of a pixel within 3 of each of the expected ones.
near() {
    got=$(pixel "$1" "$2")
    for i in 0 2 4; do
        a=$((0x$(echo "$got" | cut -c$((i + 1))-$((i + 2)))))
        b=$((0x$(echo "$3" | cut -c$((i + 1))-$((i + 2)))))
        if [ $((a - b)) -gt 3 ] || [ $((b - a)) -gt 3 ]; then
            echo "pixel ($1, $2) is $got (blue, green, red), not near $3" >&2
            status=1
            return
        fi
    done
}
# The checker's two colours, doubled back from half grey: (32, 128, 224) and (192, 128, 48).
check 240 280 "e18120 3081c1"
check 200 250 "e18120 3081c1"
# The 32-bit texture: blue (16, 64, 240) on the screen's left, yellow (240, 208, 16) on its right.
check 357 200 "f14010"
check 378 200 "10d1f1"
# The paletted one: its second colour (224, 192, 32) in the top rows, its first (32, 128, 224) below.
check 405 190 "20c1e1"
check 405 212 "e18120"
# The DXT one: magenta and green blocks.
check 450 200 "ff00ff"
check 470 200 "00ff00"
# The yellow of the 32-bit texture at alpha 0.5: over the clear colour, then over the checker.
near 227 225 "086878"
near 227 250 "20a9d9"
# The lit tile: the same checker colour much brighter near the lamp than at the far corner.
lit=$(sum 488 262) dim=$(sum 464 298)
[ "$lit" -gt $((dim + 150)) ] || { echo "lit tile: $lit near the lamp, $dim far from it" >&2; status=1; }
# Around them: the clear colour.
check 100 100 "000000"
check 400 300 "000000"
check 262 235 "000000"
check 388 200 "000000"
check 227 210 "000000"
exit $status
