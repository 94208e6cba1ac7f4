#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang's libFuzzer under AddressSanitizer
# and UndefinedBehaviorSanitizer (build-fuzz/) and runs each for a bounded
# time, starting from the committed seeds in fuzz/corpus/<target> and those
# the build makes from the tests' records (build-fuzz/fuzz/seeds/<target>,
# by fuzz/payload_seeds.py). Fails on any finding: a crash, a sanitizer
# report, a failed property check, a time-out or a leak. Then checks every
# payload that the payload target built from its corpus against
# docs/payload.schema.json.
#
#   tools/fuzz.sh                 about five minutes in all
#   FUZZ_SECONDS=600 tools/fuzz.sh   each target ten minutes (the payload
#                                 target gets three times that)
#   tools/fuzz.sh payload utf16   only these targets
#
# The corpus grown by a run stays in build-fuzz/corpus/<target>; a finding is
# saved as build-fuzz/findings/<target>/crash-*.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

seconds="${FUZZ_SECONDS:-30}"
# Every target: each fuzz/fuzz_<name>.cpp is one (fuzz/CMakeLists.txt).
all=()
for source in fuzz/fuzz_*.cpp; do
  name="${source#fuzz/fuzz_}"
  all+=("${name%.cpp}")
done
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz --target fuzz_targets

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs="${FUZZ_JOBS:-1}"
summary=()
failed=0
for t in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$t"
  findings="build-fuzz/findings/$t"
  mkdir -p "$corpus" "$findings"
  cp -n "fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null || true
  # Made at this build: a seed whose source changed replaces its old copy.
  cp "build-fuzz/fuzz/seeds/$t"/* "$corpus"/ 2>/dev/null || true
  budget="$seconds"
  extra=()
  if [ "$t" = payload ]; then
    budget=$((seconds * 3))
    extra=(-dict=fuzz/payload.dict -max_len=8192)
  fi
  log="build-fuzz/fuzz-$t.log"
  echo "fuzz: $t for ${budget} s"
  if "build-fuzz/fuzz/fuzz_$t" "${extra[@]}" -max_total_time="$budget" -timeout=10 \
       -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
       "$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    summary+=("$t: ${runs:-?} executions in ${budget} s, no finding")
  else
    failed=1
    summary+=("$t: FINDING (see $log and $findings/)")
    tail -40 "$log"
  fi
done

if printf '%s\n' "${targets[@]}" | grep -qx payload; then
  # Every payload built from the grown corpus, through the schema.
  payloads=build-fuzz/payloads.jsonl
  rm -f "$payloads"
  find build-fuzz/corpus/payload -type f -print0 |
    xargs -0 -r -n 500 env VELMORA_FUZZ_PAYLOADS="$payloads" \
      build-fuzz/fuzz/fuzz_payload >/dev/null 2>&1 || failed=1
  if [ -s "$payloads" ]; then
    python3 tools/payload_schema.py "$payloads" | tail -20 || failed=1
  else
    echo "fuzz: the payload corpus gave no payload"; failed=1
  fi
fi

printf '\n'
printf 'fuzz: %s\n' "${summary[@]}"
exit "$failed"
