#!/usr/bin/env bash
# Fails when any C++ file of the project differs from what clang-format makes
# of it, and names the files. Usage: format_check.sh CLANG_FORMAT SOURCE_DIR
set -euo pipefail
clang_format="$1"
cd "$2"
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null ||
  find src tests bench fuzz tools \( -name '*.cpp' -o -name '*.h' \) -not -path '*/build*')
drift=()
for f in "${files[@]}"; do
  [[ -f "$f" ]] || continue
  if ! "$clang_format" --dry-run -Werror "$f" >/dev/null 2>&1; then drift+=("$f"); fi
done
if [[ ${#drift[@]} -gt 0 ]]; then
  echo "Not formatted (run clang-format -i on them):"
  printf '  %s\n' "${drift[@]}"
  exit 1
fi
echo "all ${#files[@]} files formatted"
