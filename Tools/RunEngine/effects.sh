#!/bin/sh
# The courtyard's shadow, glow, water and halos on screen: a short run drawn
# with every effect the settings allow and the same run with --plain, then
# pixels where each effect must show, compared between the two screenshots.
# usage: effects.sh RunEngine sample-folder work-folder
set -u
run=$1 sample=$2 work=$3
rm -rf "$work" && mkdir -p "$work/effects" "$work/plain" || exit 1
for kind in effects plain; do
    # The front end needs its menus from the data archive.
    cp "$sample/Varek.BF" "$sample/Hardware.INI" "$sample/KVTData.BF" "$work/$kind/" || exit 1
done
# A short run ends before the actor reaches the third list (exit code 1).
# Frames take at most 0.1 s of game time, so in 6 the actor walks less than
# 5 units and the courtyard is still shown, however slow the machine.
# Each runs in its own folder, where it keeps its log.
(cd "$work/effects" && exec "$run" --display . 6 >/dev/null)
(cd "$work/plain" && exec "$run" --display --plain . 6 >/dev/null)
for kind in effects plain; do
    [ -f "$work/$kind/Screenshot0000.BMP" ] || { echo "no $kind screenshot written" >&2; exit 1; }
done
. "$(dirname "$0")/pixels.sh"
fx() { shot="$work/effects/Screenshot0000.BMP" sum "$1" "$2"; }
plain() { shot="$work/plain/Screenshot0000.BMP" sum "$1" "$2"; }
status=0
# expect WHAT VALUE OP VALUE, the values being red + green + blue sums.
expect() {
    [ "$2" "$3" "$4" ] || { echo "$1: $2 is not $3 $4" >&2; status=1; }
}

# The shadow: the floor under the floating block is dark, beside it lit as
# in the plain run, and under the block the plain run has it lit.
under=$(fx 145 365) beside=$(fx 190 365)
expect "shadowed floor (145, 365) against the lit floor beside it x 1/3" "$under" -lt $((beside / 3))
expect "floor (145, 365) in the plain run" "$(plain 145 365)" -gt 300
expect "lit floor (190, 365) against the plain run - 60" "$beside" -gt $(($(plain 190 365) - 60))

# The glow: the tile in the glow mask blooms over its plain twin, inside and
# around it; without the effects both are alike and nothing is around them.
expect "glowing tile (218, 142) against its twin (156, 142) + 100" "$(fx 218 142)" -gt $(($(fx 156 142) + 100))
expect "beside the glowing tile (242, 142) against beside its twin (180, 142) + 100" "$(fx 242 142)" -gt \
    $(($(fx 180 142) + 100))
expect "plain glowing tile (218, 142) against its twin" "$(plain 218 142)" -eq "$(plain 156 142)"
expect "plain beside the glowing tile (242, 142)" "$(plain 242 142)" -eq 0

# The water: its far edge lies above the pond's bottom on screen, over the
# clear colour, and shows the refracted bottom there; beside it nothing.
# Without the water pass the grid is not drawn at all.
for x in 385 415 445; do
    expect "water ($x, 372)" "$(fx $x 372)" -gt 150
    expect "plain run at the water ($x, 372)" "$(plain $x 372)" -eq 0
done
expect "left of the water (340, 366)" "$(fx 340 366)" -lt 40
expect "right of the water (490, 366)" "$(fx 490 366)" -lt 40

# The halos: the lamp on the right shines; the one behind the wall is put out
# by its occlusion test, where the plain run draws its glow round the wall.
expect "halo (538, 115)" "$(fx 538 115)" -gt 400
expect "far from the halo (538, 60)" "$(fx 538 60)" -lt 40
for p in "330 150" "359 160"; do
    set -- $p
    hidden=$(fx "$1" "$2") shown=$(plain "$1" "$2")
    expect "hidden halo ($1, $2) against the plain run's $shown / 2" "$hidden" -lt $((shown / 2))
    expect "hidden halo ($1, $2)" "$hidden" -lt 45
done
exit $status
