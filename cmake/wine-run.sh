#!/usr/bin/env bash
# wine-run.sh ARCH COMMAND...: runs COMMAND (ctest) with the Wine prefix of
# build/windows-ARCH, made headless the first time, and one wineserver kept
# for the whole run: without it every test would start and stop its own.
# COMMAND is killed after KELMSHORE_WINE_TIMEOUT seconds (900 by default);
# the server and every Wine process of the prefix end with the script,
# however it ends, so that nothing of Wine outlives it.
set -euo pipefail
arch=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/windows-$arch
limit=${KELMSHORE_WINE_TIMEOUT:-900}
export WINEPREFIX=$build/wineprefix
export WINEDEBUG=${WINEDEBUG:--all}
unset DISPLAY
# The prefixes are 64-bit: one server binary, the 64-bit one, for the 32-
# and 64-bit loaders alike, and for the commands below.
export WINESERVER=/usr/lib/wine/wineserver64
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver)

# Wine's server and the services the first program starts (services.exe,
# winedevice.exe, explorer.exe) live on after the command that started
# them, holding what it had as output: given this script's, they would
# keep a CI step's pipe open after the script had ended. They write to a
# log instead.
mkdir -p "$build"
log=$build/wine.log
: >"$log"
quiet() { "$@" </dev/null >>"$log" 2>&1; }

# shellcheck disable=SC2317  # run by the EXIT trap
stop_server() {
  quiet timeout 30 "$WINESERVER" -k || quiet timeout 30 "$WINESERVER" -k9 || true
  quiet timeout 30 "$WINESERVER" -w || echo "wine-run.sh: the wineserver of $WINEPREFIX did not end (see $log)" >&2
}
trap stop_server EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "creating the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  # 64-bit, so that 32-bit programs see a real Wow6432Node; no Mono or
  # Gecko, which would ask to be installed.
  WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" quiet timeout 300 wineboot -i \
    || { echo "wine-run.sh: wineboot failed or did not end (see $log)" >&2; exit 1; }
  quiet timeout 60 "$WINESERVER" -w || true
fi

quiet "$WINESERVER" -p
quiet timeout 120 wine cmd /c exit || { echo "wine-run.sh: Wine does not start in $WINEPREFIX (see $log)" >&2; exit 1; }
# In the background, so that a signal to this script is handled at once
# (bash would wait for a foreground command first) and ends the command.
timeout --kill-after=10 "$limit" "$@" &
command=$!
trap 'kill -TERM $command 2>/dev/null; exit 143' TERM
trap 'kill -TERM $command 2>/dev/null; exit 130' INT
status=0
wait $command || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "wine-run.sh: '$*' did not end within $limit s and was killed" >&2
fi
exit "$status"
