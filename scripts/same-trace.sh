#!/usr/bin/env bash
# Plays a scenario twice with the same seed and fails unless both traces are the
# same byte for byte (the result lines, which carry the real time taken, aside).
# usage: same-trace.sh CELLBREAK SCENES SCENARIO [SEED]
set -u
cellbreak=$1 scenes=$2 scenario=$3 seed=${4:-7}
dir=$(mktemp -d) || exit 2
trap 'rm -rf "$dir"' EXIT
for run in 1 2; do
  "$cellbreak" run --trace --format jsonl --seed "$seed" --fresh-store --scenes "$scenes" "$scenario" \
    | grep -v '"kind":"result"' >"$dir/$run" || { echo "run $run of $scenario failed"; exit 1; }
done
if ! cmp -s "$dir/1" "$dir/2"; then
  echo "the two traces of $scenario differ:"
  diff "$dir/1" "$dir/2" | head -20
  exit 1
fi
echo "same trace on both runs: $(wc -l <"$dir/1") events"
