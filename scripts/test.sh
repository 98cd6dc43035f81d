#!/usr/bin/env bash
# Builds everything and runs every test (the directory defaults to build/).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
scripts/build.sh "$dir" "$@"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" --timeout 300
