# Pixels of a 640 x 480 screenshot of RunEngine: 24 bits, bottom-up rows of
# 1920 bytes after a 54-byte header. Sourced; $shot names the file.
# pixel X Y: blue, green and red in hex, as "rrggbb" reads backwards.
pixel() { od -An -tx1 -j $((54 + (479 - $2) * 1920 + $1 * 3)) -N3 "$shot" | tr -d ' \n'; }
# sum X Y: red + green + blue.
sum() { pixel "$1" "$2" | sed 's/\(..\)\(..\)\(..\)/echo $((0x\1 + 0x\2 + 0x\3))/' | sh; }
