#!/usr/bin/env bash
# Builds the game and starts it locally in the demo game directory demo/, which is
# made from the shipped defaults on first use and reused after.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build
if [ ! -d demo ]; then
  mkdir demo
  cp -r defaults/. demo/
fi
cd demo
exec ../build/bin/vexion /L "$@"
