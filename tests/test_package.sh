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
for program in doxtera doxtera-cli doxtera-pdf; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$out/root/usr/bin/$program" --version |
    grep -q "^$program [0-9]" || { echo "$program --version does not answer"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
# Every run-time dependency, those the shared-library scan cannot see too.
for d in tdsodbc unixodbc libqt6sql6-odbc qt6-qpa-plugins libqt6svg6 libqt6core6 libgvc6; do
  grep -qw "$d" <<< "$depends" || { echo "no dependency on $d: $depends"; exit 1; }
done
grep -qw bash-completion <<< "$(dpkg-deb -f "$deb" Recommends)" ||
  { echo "bash-completion is not recommended"; exit 1; }
command -v lintian > /dev/null || { echo "lintian is missing (scripts/install-deps.sh installs it)"; exit 1; }
desktop-file-validate "$out/root/usr/share/applications/doxtera.desktop"
report=$(lintian --no-tag-display-limit "$deb" 2>&1 || true)
if grep -q '^E:' <<< "$report"; then
  echo "$report"
  exit 1
fi
echo "1 passed, 0 failed"
