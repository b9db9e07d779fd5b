#!/usr/bin/env bash
# What the Windows builds and their tests need beyond the Linux build: the
# -posix mingw-w64 compilers, Wine for both word sizes (wine32 needs the
# i386 architecture) and the ja_JP.UTF-8 locale, under which Wine's code
# page is 932. Installed when missing (as root), else the command is named.
set -euo pipefail
cd "$(dirname "$0")/.."
packages="mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64 wine32:i386 dpkg-dev"

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing the i386 architecture; run: sudo dpkg --add-architecture i386 && sudo apt-get update" >&2
    exit 1
  fi
  dpkg --add-architecture i386
  apt-get update >/dev/null
fi
cmake/ensure-packages.sh $packages

if ! locale -a | grep -qix 'ja_JP.utf8'; then
  [ "$(id -u)" -eq 0 ] || { echo "missing the locale ja_JP.UTF-8; run: sudo localedef -i ja_JP -f UTF-8 ja_JP.UTF-8" >&2; exit 1; }
  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
