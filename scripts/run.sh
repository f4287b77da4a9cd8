#!/usr/bin/env bash
# Installs what is missing, builds Doxtera and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j2 --target doxtera doxtera-cli
exec build/bin/doxtera "$@"
