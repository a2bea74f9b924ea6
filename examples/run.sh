#!/bin/sh
# Runs spme on every example deck pair, each in its own scratch folder, and
# says where the listing files are. Usage: examples/run.sh SPME [SCRATCH]
set -eu
spme=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
examples=$(cd "$(dirname "$0")" && pwd)
scratch=${2:-$(mktemp -d "${TMPDIR:-/tmp}/spme-examples.XXXXXX")}
for deck in "$examples"/*/; do
  name=$(basename "$deck")
  mkdir -p "$scratch/$name"
  cp "$deck/tamu.dat" "$deck/tamur.dat" "$scratch/$name/"
  (cd "$scratch/$name" && "$spme")
  echo "$name: $scratch/$name/povel1.dat $scratch/$name/povel2.dat"
done
