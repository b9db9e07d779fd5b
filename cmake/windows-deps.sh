#!/usr/bin/env bash
# Makes the sources of the Windows builds' dependencies available in
# build/windows-deps (never committed): pugixml from Debian's source package,
# as Debian packages no mingw build of it; GoogleTest from /usr/src/googletest
# (libgtest-dev). Both are built for the target by the windows presets.
# Adds a deb-src entry for the Debian archive the machine already uses when
# there is none. Needs root only for what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
deps=build/windows-deps

have_deb_src() {
  grep -Eqs '^[[:space:]]*deb-src[[:space:]]|^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources
}

# The deb822 stanzas and one-line entries of the Debian archive, as deb-src.
deb_src_entries() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -e "$file" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*\/debian/ {
           gsub(/(^|\n)#[^\n]*/, ""); sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$file"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$file" ] || continue
    sed -nE 's/^[[:space:]]*deb[[:space:]]+(.*\/debian.*)$/deb-src \1/p' "$file"
  done
}

pugixml_source() { find "$deps" -mindepth 2 -maxdepth 2 -name CMakeLists.txt -path "$deps/pugixml-*" 2>/dev/null | head -n 1; }

if [ -z "$(pugixml_source)" ]; then
  if [ "$(id -u)" -ne 0 ] && ! have_deb_src; then
    echo "the pugixml sources need a deb-src entry; run this script as root once" >&2
    exit 1
  fi
  if ! have_deb_src; then
    target=/etc/apt/sources.list.d/debian-src.sources
    case "$(ls /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)" in
      "") target=/etc/apt/sources.list.d/debian-src.list ;;
    esac
    deb_src_entries >"$target"
    [ -s "$target" ] || { rm -f "$target"; echo "FATAL: no Debian archive in the apt sources" >&2; exit 1; }
    echo "added $target"
    apt-get update >/dev/null
  fi
  command -v dpkg-source >/dev/null || {
    [ "$(id -u)" -eq 0 ] || { echo "missing packages; run: sudo apt-get install -y dpkg-dev" >&2; exit 1; }
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends dpkg-dev >/dev/null
  }
  mkdir -p "$deps"
  (cd "$deps" && { apt-get source pugixml >/dev/null 2>&1 || { apt-get update >/dev/null && apt-get source pugixml >/dev/null; }; })
fi
[ -n "$(pugixml_source)" ] || { echo "FATAL: the pugixml sources were not unpacked in $deps" >&2; exit 1; }
[ -f /usr/src/googletest/CMakeLists.txt ] || { echo "FATAL: /usr/src/googletest is missing (libgtest-dev)" >&2; exit 1; }

# The presets read the folder through this link, whatever the version.
ln -sfn "$(basename "$(dirname "$(pugixml_source)")")" "$deps/pugixml"
echo "pugixml sources: $deps/pugixml -> $(readlink "$deps/pugixml")"
