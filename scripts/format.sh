#!/usr/bin/env bash
# Formats C++ sources to the house style in .clang-format, in place.
#   scripts/format.sh            every tracked C++ source and header
#   scripts/format.sh FILE...    just those files
#   scripts/format.sh --check    changes nothing; lists the files that differ (exit 1 if any)
set -euo pipefail
cd "$(dirname "$0")/.."
FORMAT=${CLANG_FORMAT:-}
if [ -z "$FORMAT" ]; then
  for c in clang-format clang-format-14 clang-format-15 clang-format-16; do
    if command -v "$c" >/dev/null 2>&1; then FORMAT=$c; break; fi
  done
fi
if [ -z "$FORMAT" ]; then
  echo "format.sh: clang-format is not installed (apt-get install clang-format)" >&2
  exit 2
fi
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc')
fi
[ ${#files[@]} -gt 0 ] || exit 0
if [ $check -eq 1 ]; then
  differ=0
  for f in "${files[@]}"; do
    if ! "$FORMAT" --style=file "$f" | cmp -s - "$f"; then echo "$f"; differ=1; fi
  done
  exit $differ
fi
"$FORMAT" --style=file -i "${files[@]}"
