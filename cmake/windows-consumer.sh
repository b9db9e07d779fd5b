#!/usr/bin/env bash
# windows-consumer.sh ARCH: installs build/windows-ARCH into a folder of its
# own, checks what the install holds, builds examples/consumer against it as
# a Windows program would (the mingw-w64 toolchain, find_package through
# CMAKE_PREFIX_PATH, warnings as errors) and runs it under Wine with the
# install's DLLs as its only ones.
set -euo pipefail
arch=$1
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/windows-$arch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/libKelmshore.dll lib/libKelmshore.dll.a include/kelmshore/kelmshore.h \
  lib/cmake/Kelmshore/KelmshoreConfig.cmake lib/cmake/Kelmshore/KelmshoreTargets.cmake \
  bin/libstdc++-6.dll bin/libwinpthread-1.dll; do
  [ -e "$prefix/$file" ] || { echo "FATAL: $file missing from the $arch install" >&2; exit 1; }
done
compgen -G "$prefix/bin/libgcc_s_*.dll" >/dev/null || { echo "FATAL: no libgcc DLL in the $arch install" >&2; exit 1; }
# pugixml is inside the DLL: nothing of its own is installed.
if find "$prefix" -iname '*pugi*' | grep -q .; then
  echo "FATAL: the $arch install holds pugixml's files:" >&2
  find "$prefix" -iname '*pugi*' >&2
  exit 1
fi

consumer=$work/consumer
cmake -S "$root/examples/consumer" -B "$consumer" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-$arch.cmake" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >/dev/null
grep -qx "Kelmshore_DIR:PATH=$prefix/lib/cmake/Kelmshore" "$consumer/CMakeCache.txt" \
  || { echo "FATAL: find_package did not find the $arch install through CMAKE_PREFIX_PATH" >&2; exit 1; }
cmake --build "$consumer" >/dev/null

wine=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$build/CMakeCache.txt")
WINEPATH="Z:${prefix//\//\\}\\bin" "$root/cmake/wine-run.sh" "$arch" "${wine:-wine}" "$consumer/consumer.exe"
echo "the $arch install links and runs a program built against it"
