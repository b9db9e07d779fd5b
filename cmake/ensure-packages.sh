#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing (as root),
# or names the exact command to run (as anyone else). Packages given as
# arguments are needed too (the benchmarks' peers, the fuzz build, valgrind).
set -eu
packages="cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libpugixml-dev libxml2-dev libxslt1-dev nlohmann-json3-dev locales python3-minimal $*"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing:$missing"
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing >/dev/null \
    || { apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing >/dev/null; }
else
  echo "missing packages; run: sudo apt-get install -y$missing" >&2
  exit 1
fi
