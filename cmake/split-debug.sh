#!/usr/bin/env bash
# Keeps a binary's debug symbols apart, where gdb looks for them by build id:
#   cmake/split-debug.sh BINARY FOLDER  ->  FOLDER/usr/lib/debug/.build-id/xx/rest.debug
# The package then ships the binary stripped.
set -euo pipefail
binary=$1 folder=$2
id=$(readelf -n "$binary" | sed -n 's/^ *Build ID: *\([0-9a-f]*\)$/\1/p')
[ -n "$id" ] || { echo "split-debug.sh: $binary has no build id" >&2; exit 1; }
target=$folder/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
mkdir -p "$(dirname "$target")"
objcopy --only-keep-debug --compress-debug-sections "$binary" "$target"
