#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# CI sets DOXTERA_WERROR=ON: a compiler warning fails the build there.
cmake -S . -B build -G Ninja -DDOXTERA_WERROR="${DOXTERA_WERROR:-OFF}"
cmake --build build -j2
# Widget and web-engine tests run headless (set per test in tests/CMakeLists.txt).
status=0
ctest --test-dir build --output-on-failure --no-tests=error -j2 | tee build/ctest-summary.log || status=$?
if grep -q "test_engine .*Skipped" build/ctest-summary.log; then
  cat <<'NOTE'

NOTE: the engine suite (test_engine) did NOT run: no SQL Server-compatible server.
      Put the engine kit at ../shared/babelfish beside this clone, or set
      DOXTERA_TEST_SERVER="host,port user password", then run:
      ctest --test-dir build -R test_engine --output-on-failure
NOTE
fi
exit "$status"
