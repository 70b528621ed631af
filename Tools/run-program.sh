#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the program on the sample data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash Tools/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
./build/release/Tools/MakeSampleData/MakeSampleData SampleData
./build/release/Tools/LoadSampleData/LoadSampleData SampleData
./build/release/Tools/RunEngine/RunEngine SampleData 300
