#!/usr/bin/env bash
# wine-run.sh ARCH COMMAND...: runs COMMAND (ctest) with the Wine prefix of
# build/windows-ARCH, made headless the first time, and one wineserver kept
# for the whole run: without it every test would start and stop its own,
# and ctest would wait on Wine's helper processes. The server ends with the
# command, however it ends.
set -euo pipefail
arch=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=$root/build/windows-$arch/wineprefix
export WINEDEBUG=${WINEDEBUG:--all}
unset DISPLAY

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "creating the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  # 64-bit, so that 32-bit programs see a real Wow6432Node; no Mono or
  # Gecko, which would ask to be installed.
  WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i
  wineserver -w
fi

wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit
"$@"
