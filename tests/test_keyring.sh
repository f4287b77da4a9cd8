#!/usr/bin/env bash
# The password vault against a real Secret Service: a private session bus
# with its own keyring daemon in a home of its own, so that nothing of the
# user's keyring is read or written.
set -euo pipefail
tests="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The daemon creates the login keyring with this password and leaves it
# unlocked; the test then requires the vault to write and read it.
exec dbus-run-session -- bash -c '
  printf "keyring-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  DOXTERA_TEST_KEYRING=1 "$0/test_settings" keyringLeavesTheCallersEventsAlone
' "$tests"
