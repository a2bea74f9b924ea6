#!/bin/sh
# Runs every fuzz target for SECONDS (default 60) from a scratch copy of its
# seed corpus in fuzz/corpus/, so the corpus in git is left as it is. Fails
# when any target finds a crash, a sanitizer report, a leak, a timeout or a
# broken promise; the inputs that show it are kept in BUILD/findings/.
# Usage: fuzz/run.sh [SECONDS] [BUILD]   (BUILD defaults to build/fuzz)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$root/build/fuzz}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/spme-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM

failed=0
for seeds in "$root"/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  work="$scratch/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp "$seeds"* "$work/corpus/"
  # The deck targets mutate with pieces of decks, the listing target with
  # pieces of listings.
  dictionary=""
  case "$target" in
    render_fields_fuzzer) ;;
    read_listing_fuzzer) dictionary="-dict=$root/fuzz/listing.dict" ;;
    *) dictionary="-dict=$root/fuzz/deck.dict" ;;
  esac
  # -close_fd_mask=2 keeps the message of gam (written on the error stream
  # during pass two) out of the log; libFuzzer and the sanitizers still
  # report there. A whole run of the largest hostile decks takes about a
  # second under the sanitizers, so ten seconds is a hang.
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$work/artifacts/" $dictionary "$work/corpus" \
    >"$work/log" 2>&1; then
    verdict="no finding"
  else
    verdict="FINDING"
    failed=1
    mkdir -p "$build/findings/$target"
    cp "$work/artifacts/"* "$build/findings/$target/" 2>/dev/null || true
    tail -n 60 "$work/log"
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  corpus=$(ls "$work/corpus" | wc -l)
  echo "$target: ${executions:-?} executions in $seconds s, corpus $corpus inputs: $verdict"
done
exit $failed
