#!/usr/bin/env bash
# Installs the build tree into a scratch root (DESTDIR, prefix /usr) without building
# anything, then checks the installed tree. Usage: tst_install.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
"$(dirname "$0")/check_installed.sh" "$scratch/root" /usr "$scratch"
