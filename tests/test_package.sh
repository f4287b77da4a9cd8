#!/usr/bin/env bash
# Builds the Debian package from the build, extracts it and runs what it
# holds; checks its dependencies and asks lintian for errors.
#   test_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" > /dev/null)
deb=$(ls "$out"/doxtera_*.deb)
dpkg-deb -x "$deb" "$out/root"
"$out/root/usr/bin/doxtera-cli" --version | grep -q '^doxtera-cli [0-9]'
depends=$(dpkg-deb -f "$deb" Depends)
for d in tdsodbc unixodbc libqt6sql6-odbc libqt6core6 libgvc6; do
  grep -qw "$d" <<< "$depends" || { echo "no dependency on $d: $depends"; exit 1; }
done
desktop-file-validate "$out/root/usr/share/applications/doxtera.desktop"
report=$(lintian --no-tag-display-limit "$deb" 2>&1 || true)
if grep -q '^E:' <<< "$report"; then
  echo "$report"
  exit 1
fi
echo "1 passed, 0 failed"
