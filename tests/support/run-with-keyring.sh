#!/usr/bin/env bash
# Runs a test program on a D-Bus session of its own, with an unlocked
# gnome-keyring in a throw-away home, and ZV_TEST_SECRET_SERVICE=1 set.
# Exits 77 (skipped) when the tools are missing.
set -uo pipefail

for tool in dbus-run-session gnome-keyring-daemon gdbus; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed (scripts/install-deps.sh)" >&2
    exit 77
  fi
done

if [[ "${ZV_KEYRING_SESSION:-}" != 1 ]]; then
  export ZV_KEYRING_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

home=$(mktemp -d "${TMPDIR:-/tmp}/zanvora-keyring-XXXXXX")
daemon=
cleanup() {
  [[ -n "$daemon" ]] && kill "$daemon" 2>/dev/null && wait "$daemon" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT

export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The password on standard input creates the login keyring and unlocks it.
printf 'zanvora-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
daemon=$!
if ! gdbus wait --session --timeout 20 org.freedesktop.secrets; then
  echo "gnome-keyring did not start" >&2
  exit 1
fi

ZV_TEST_SECRET_SERVICE=1 "$@"
