#!/usr/bin/env bash
# Checks the C++ sources against .clang-format and prints what would change.
#   cmake/check-format.sh             every tracked source (as on CI's clean clone)
#   cmake/check-format.sh BASE        the sources changed since the commit BASE,
#                                     uncommitted changes included
#   cmake/check-format.sh --apply     rewrites every tracked source in place
# The sources are the .h and .cpp files of src/, include/, tools/, tests/,
# bench/, fuzz/ and examples/; nothing under build/, the test fixtures or
# the fuzz corpus. clang-format is pinned to version 14: other versions
# lay out some lines differently.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=${CLANG_FORMAT:-clang-format-14}
command -v "$formatter" >/dev/null || {
  echo "check-format: $formatter not found (cmake/ensure-packages.sh clang-format-14)" >&2
  exit 2
}

folders=(src include tools tests bench fuzz examples)
sources() {
  grep -E '\.(h|hpp|c|cc|cpp)$' | grep -Ev '^(tests/fixtures|fuzz/corpus)/' || true
}

mode=check
base=
case "${1:-}" in
  --apply) mode=apply ;;
  -h | --help) sed -n '2,10p' "$0"; exit 0 ;;
  "") ;;
  *) base=$1 ;;
esac

if [ -n "$base" ]; then
  git rev-parse --verify --quiet "$base^{commit}" >/dev/null || {
    echo "check-format: $base is not a commit" >&2
    exit 2
  }
  files=$(git diff --name-only --diff-filter=d "$base" -- "${folders[@]}" | sources)
else
  files=$(git ls-files -- "${folders[@]}" | sources)
fi
[ -n "$files" ] || { echo "check-format: no C++ source to check"; exit 0; }
count=$(wc -l <<<"$files")

if [ "$mode" = apply ]; then
  xargs -d '\n' -P "$(nproc)" -n 16 "$formatter" -i --style=file <<<"$files"
  echo "check-format: formatted $count files"
  exit 0
fi

# One diff per file that would change, gathered apart so that parallel
# jobs do not interleave, then shown in the files' order.
diffs=$(mktemp -d)
trap 'rm -rf "$diffs"' EXIT
export formatter diffs
xargs -d '\n' -P "$(nproc)" -I{} bash -c \
  '"$formatter" --style=file "$1" | diff -u --label "$1" --label "$1 (formatted)" "$1" - >"$diffs/${1//\//%}"' \
  _ {} <<<"$files" || true
changed=0
while IFS= read -r file; do
  diff=$diffs/${file//\//%}
  [ -s "$diff" ] || continue
  cat "$diff"
  changed=$((changed + 1))
done <<<"$files"
if [ "$changed" -eq 0 ]; then
  echo "check-format: $count files formatted as .clang-format says"
else
  echo "check-format: $changed of $count files are not formatted as .clang-format says; make format rewrites them" >&2
  exit 1
fi
