#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own folder and runs each for
# a short while on the corpus in the repo. Exit 77 (skip) without clang or its
# libFuzzer runtime. Usage: fuzz_smoke.sh SOURCE_DIR BUILD_DIR [SECONDS]
set -euo pipefail
src="$1" build="$2" secs="${3:-20}"
cxx="$(command -v clang++ || true)"
if [[ -z "$cxx" ]]; then echo "SKIP: clang++ not installed"; exit 77; fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$probe/p.cpp"
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  echo "SKIP: clang++ has no libFuzzer runtime"; exit 77
fi
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DBUZZPANEL_FUZZ=ON \
  -DBUZZPANEL_GUI=OFF -DBUZZPANEL_TESTS=OFF -DBUZZPANEL_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target replay_fuzz link_fuzz http_fuzz frame_fuzz guard_fuzz \
  siq_fuzz siq_content_fuzz list_fuzz relay_fuzz envelope_fuzz
for target in replay_fuzz link_fuzz http_fuzz frame_fuzz guard_fuzz siq_fuzz siq_content_fuzz list_fuzz relay_fuzz \
  envelope_fuzz; do
  # New inputs go to a scratch folder: the corpus in the repo is only read.
  mkdir -p "$probe/$target"
  echo "== $target for ${secs}s"
  status=0
  TMPDIR="$probe" "$build/fuzz/$target" -max_total_time="$secs" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$probe/" "$probe/$target" "$src/fuzz/corpus/$target" >"$probe/out" 2>&1 ||
    status=$?
  grep -E '^(stat::number_of_executed_units|Done|==.*ERROR|SUMMARY)' "$probe/out" || true
  if [[ $status -ne 0 ]]; then
    tail -40 "$probe/out"
    echo "FAIL: $target exited $status; crashing input:"
    for f in "$probe"/crash-* "$probe"/timeout-* "$probe"/leak-*; do
      # Whole, so a CI log is enough to run it again: base64 -d > input.
      [[ -e "$f" ]] && { echo "$(basename "$f"), $(stat -c %s "$f") bytes, base64:"; base64 -w 76 "$f"; }
    done
    exit 1
  fi
done
echo "fuzz smoke: every target ran clean"
