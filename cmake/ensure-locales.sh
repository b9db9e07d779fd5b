#!/usr/bin/env bash
# The locales the tests run under, beside C.UTF-8: ja_JP.SJIS (Shift-JIS,
# code page 932) and en_US.CP1252. Generated when missing (as root), else
# the exact commands are named and the run stops, as for missing packages.
set -eu
# locale -a lists them in lower case; localedef's arguments make them.
locales=(
  "ja_jp.sjis|-i ja_JP -f SHIFT_JIS ja_JP.SJIS"
  "en_us.cp1252|-i en_US -f CP1252 en_US.CP1252"
)
listed() { locale -a 2>/dev/null | grep -qix "$1"; }
missing=()
for entry in "${locales[@]}"; do
  listed "${entry%%|*}" || missing+=("$entry")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing locales; run:" >&2
  for entry in "${missing[@]}"; do echo "  sudo localedef ${entry#*|}" >&2; done
  exit 1
fi
for entry in "${missing[@]}"; do
  echo "generating the locale: localedef ${entry#*|}"
  # localedef warns that Shift-JIS is not ASCII-compatible and exits 1, yet
  # makes the locale: judge by what locale -a lists.
  # shellcheck disable=SC2086
  localedef ${entry#*|} || true
  listed "${entry%%|*}" || { echo "FATAL: could not make the locale (localedef ${entry#*|})" >&2; exit 1; }
done
