#!/usr/bin/env bash
# Installs the Debian packages Doxtera needs to build, run and test.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-odbc libqt6svg6
  qt6-webengine-dev qt6-webengine-dev-tools
  libqscintilla2-qt6-dev
  qtkeychain-qt6-dev
  # a Secret Service on a private session bus for test_keyring
  gnome-keyring dbus-daemon
  libgraphviz-dev
  libxlsxwriter-dev
  unixodbc unixodbc-dev tdsodbc freetds-bin
  python3
  # validates lint's SARIF against the SARIF schema in test_lint
  python3-jsonschema
  fp-compiler
  # renders the published Markdown in test_publish
  cmark-gfm
  # opens the published site in test_site_browser
  chromium
  dpkg-dev lintian desktop-file-utils file
  xvfb xauth
  # the SQL Server-compatible test engine in ../shared/babelfish (test_engine)
  libantlr4-runtime4.9 libossp-uuid16 libicu72 libxml2 libssl3 libreadline8 xz-utils
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
