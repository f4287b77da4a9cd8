#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the layout, and runs the
# installed doxtera-cli on the installed sample from another folder.
#   test_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
for f in bin/doxtera bin/doxtera-cli bin/doxtera-pdf \
         share/doxtera/doxtera-key.ini share/doxtera/doxtera.css \
         share/doxtera/shop.json share/doxtera/shop.ini share/doxtera/shop.sql \
         share/applications/doxtera.desktop \
         share/icons/hicolor/scalable/apps/doxtera.svg \
         share/icons/hicolor/48x48/apps/doxtera.png share/icons/hicolor/128x128/apps/doxtera.png \
         share/man/man1/doxtera.1.gz share/man/man1/doxtera-cli.1.gz share/man/man1/doxtera-pdf.1.gz \
         share/bash-completion/completions/doxtera-cli \
         share/doc/doxtera/copyright share/doc/doxtera/changelog.gz; do
  [ -f "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
desktop-file-validate "$prefix/share/applications/doxtera.desktop"
cd "$work"
"$prefix/bin/doxtera-cli" --version | grep -q '^doxtera-cli [0-9]'
"$prefix/bin/doxtera-cli" document -q -d "$prefix/share/doxtera/shop.json" \
    --desc-file "$prefix/share/doxtera/shop.ini" -o out
[ "$(ls out | tr '\n' ' ')" = "Shop.html Shop.ini Shop.pas Shop.sql " ] || { ls out; exit 1; }
grep -q '</body></html>' out/Shop.html
# The completion loads and knows the commands.
bash -c "source /usr/share/bash-completion/bash_completion 2>/dev/null || true
         source '$prefix/share/bash-completion/completions/doxtera-cli'
         complete -p doxtera-cli" | grep -q _doxtera_cli
echo "1 passed, 0 failed"
