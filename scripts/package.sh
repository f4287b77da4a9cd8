#!/usr/bin/env bash
# Builds the Debian package doxtera_<version>_<arch>.deb into build/package/.
# Needs the build of scripts/test.sh or scripts/run.sh (it reuses build/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j2
rm -rf build/package
(cd build && cpack -G DEB -B "$PWD/package")
ls build/package/doxtera_*.deb
