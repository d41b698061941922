#!/usr/bin/env bash
# Installs what is missing, builds, and starts the bundled demo game.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/setup.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build/release" -j "$(nproc)"
game="$root/build/release/demo-game/halvex"
if [ ! -x "$game" ]; then
  echo "run-demo: the program entry is not built yet ($game is missing)" >&2
  exit 1
fi
exec "$game" "$@"
