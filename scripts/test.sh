#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j2
# Widget and web-engine tests run headless (set per test in tests/CMakeLists.txt).
ctest --test-dir build --output-on-failure --no-tests=error -j2
