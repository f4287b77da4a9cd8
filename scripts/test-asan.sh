#!/usr/bin/env bash
# Builds everything with AddressSanitizer (build-asan) and runs the suites
# there; the engine's suite and the installation and package checks run in
# the ordinary build only.  Run after scripts/test.sh (its packages).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DDOXTERA_SANITIZE=ON -DDOXTERA_WERROR="${DOXTERA_WERROR:-OFF}"
cmake --build build-asan -j2
# Leaks are not looked for (Qt and the web engine keep what they allocate
# until the process ends); the web engine's own libraries mismatch a delete
# as they close a page.
ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0 \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j2 \
  -E "^(test_engine|test_install|test_package)$"
