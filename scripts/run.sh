#!/usr/bin/env bash
# Installs what is missing, builds Doxtera and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja
# Every program: doxtera-cli --pdf prints with doxtera-pdf beside it.
cmake --build build -j2
exec build/bin/doxtera "$@"
