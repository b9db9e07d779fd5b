#!/usr/bin/env bash
# Builds and runs examples/consumer against an installed Kelmshore, through
# find_package and through pkg-config, and checks that the package leaves
# the C++ standard to the program: at least C++17, and C++20 when asked.
#   cmake/check-consumer.sh PREFIX LIBDIR SCRATCH
set -euo pipefail
prefix=$1 libdir=$2 work=$3
mkdir -p "$work"

echo "consumer through find_package"
cmake -S examples/consumer -B "$work/consumer-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >/dev/null
grep -qx "Kelmshore_DIR:PATH=$libdir/cmake/Kelmshore" "$work/consumer-cmake/CMakeCache.txt" \
  || { echo "FATAL: find_package did not find the package under $libdir" >&2; exit 1; }
cmake --build "$work/consumer-cmake" >/dev/null
LD_LIBRARY_PATH="$libdir" "$work/consumer-cmake/consumer"

echo "consumer through pkg-config"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
flags=$(pkg-config --cflags --libs kelmshore)
case " $flags " in *" -std="*) echo "FATAL: kelmshore.pc forces a standard: $flags" >&2; exit 1 ;; esac
# shellcheck disable=SC2086
g++ -Wall -Wextra -Werror examples/consumer/main.cpp $flags -o "$work/consumer-pc"
LD_LIBRARY_PATH="$libdir" "$work/consumer-pc"

# Every installed header compiles on its own, as a caller's include line
# names it (the export header's former place among them).
headers=0
while IFS= read -r header; do
  # shellcheck disable=SC2086
  printf '#include <%s>\n' "${header#"$prefix/include/"}" | g++ -std=c++17 -fsyntax-only -Wall -Wextra -Werror \
    $flags -x c++ - || { echo "FATAL: $header does not compile on its own" >&2; exit 1; }
  headers=$((headers + 1))
done < <(find "$prefix/include/kelmshore" -name '*.h' | sort)
[ -f "$prefix/include/kelmshore/frame/export.h" ] || { echo "FATAL: kelmshore/frame/export.h not installed" >&2; exit 1; }
echo "$headers installed headers compile on their own"

# A C++20 program stays C++20, by either route; the CMake target asks for
# C++17 at least, even of a program that sets an older one.
standard=$work/standard
mkdir -p "$standard"
cat >"$standard/main.cpp" <<'CPP'
#include <kelmshore/kelmshore.h>
static_assert(__cplusplus >= KELMSHORE_EXPECTED_STANDARD, "the package changed the program's C++ standard");
int main() { return CString("x").GetLength() == 1 ? 0 : 1; }
CPP
cat >"$standard/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(StandardCheck LANGUAGES CXX)
find_package(Kelmshore 1 CONFIG REQUIRED)
add_executable(standard main.cpp)
target_compile_definitions(standard PRIVATE KELMSHORE_EXPECTED_STANDARD=${EXPECTED}L)
target_link_libraries(standard PRIVATE Kelmshore::Kelmshore)
CMAKE
# shellcheck disable=SC2086
g++ -std=c++20 -DKELMSHORE_EXPECTED_STANDARD=202002L "$standard/main.cpp" $flags -o "$standard/pc20"
LD_LIBRARY_PATH="$libdir" "$standard/pc20"
for check in "20 202002 -DCMAKE_CXX_STANDARD=20" "14 201703 -DCMAKE_CXX_STANDARD=14"; do
  read -r name expected option <<<"$check"
  cmake -S "$standard" -B "$standard/cmake$name" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DEXPECTED="$expected" \
    "$option" >/dev/null
  cmake --build "$standard/cmake$name" >/dev/null
  LD_LIBRARY_PATH="$libdir" "$standard/cmake$name/standard"
done
echo "C++20 programs stay C++20; programs asking for less get C++17"
