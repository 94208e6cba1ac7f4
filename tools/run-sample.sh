#!/usr/bin/env bash
# Builds the native program and runs its main job on the sample scan record:
# prints the results link without opening a browser or asking for consent.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

tools/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target velmora-check
# End of input stands for the key press that closes the window.
build/velmora-check -yes -no-browser -from-json samples/scan.json </dev/null
