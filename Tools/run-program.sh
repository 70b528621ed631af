#!/usr/bin/env bash
# Installs what is missing, builds the program's targets only (release), writes the sample data and starts the
# game through the launcher. Headless (no DISPLAY or WAYLAND_DISPLAY) the game runs offscreen for a set time and
# saves screenshots; with a display it opens its window and runs until it is closed.
# JOBS sets the build's parallel jobs (default: every core); arguments go to the game (for example -safe).
set -euo pipefail
cd "$(dirname "$0")/.."
bash Tools/setup.sh
cmake --preset release
cmake --build --preset release -j "${JOBS:-$(nproc)}" --target Varek Launcher MakeSampleData
./build/release/Tools/MakeSampleData/MakeSampleData SampleData
# The game's working folder is its own: it runs beside its data.
cp -f build/release/Platform/App/Varek SampleData/Varek
echo "Installed the game as SampleData/Varek"
# The game starts the way a player's does: the boot, then the title (set
# empty, the program's own start: the logo and the front end).
export VAREK_START_LIST="${VAREK_START_LIST-Boot}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] || [ "${SDL_VIDEODRIVER:-}" = offscreen ]; then
  export VAREK_RUN_SECONDS="${VAREK_RUN_SECONDS:-10}" VAREK_SCREENSHOTS="${VAREK_SCREENSHOTS:-2,8}"
  # What would be heard goes to a file (16-bit stereo at 44100 Hz).
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-disk}" SDL_DISKAUDIOFILE="${SDL_DISKAUDIOFILE:-$PWD/SampleData/SoundOutput.raw}"
  rm -f SampleData/Screenshot*.BMP
fi
exec ./build/release/Tools/Launcher/Launcher SampleData/Varek "$@"
