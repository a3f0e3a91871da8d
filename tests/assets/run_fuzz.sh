#!/bin/sh
# run_fuzz.sh FUZZER SEEDS WORK SECONDS MAXLEN: a bounded libFuzzer run on a fresh
# working corpus grown from the seeds. Fails on any crash, leak or sanitizer report.
set -eu
fuzzer=$1 seeds=$2 work=$3 seconds=$4 maxlen=$5
rm -rf "$work"
mkdir -p "$work"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$maxlen" \
  -print_final_stats=1 -artifact_prefix="$work/" "$work" "$seeds"
