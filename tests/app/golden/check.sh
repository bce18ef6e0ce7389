#!/usr/bin/env bash
# The golden run: the bot plays the first three levels from a fresh install with seed 1, and its
# transcript (the wall time on the closing line masked) must match the expected file line for
# line; a difference is shown as a unified diff.
#   tests/app/golden/check.sh WRESTLE            compare
#   tests/app/golden/check.sh WRESTLE --update   take this run as the expected one (scripts/update-golden)
set -euo pipefail
wrestle=$1
here=$(cd "$(dirname "$0")" && pwd)
expected=$here/first-three-levels.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
status=0
"$wrestle" --headless --autoplay --levels 3 --seed 1 --data-dir "$work/data" > "$work/raw.txt" 2> "$work/err.txt" || status=$?
sed -E 's/[0-9]+(\.[0-9]+)? s wall/- s wall/' "$work/raw.txt" > "$work/actual.txt"
if [ "$status" -ne 0 ]; then
  echo "golden run: the program exited with $status" >&2
  cat "$work/err.txt" >&2
  tail -5 "$work/actual.txt" >&2
  exit 1
fi
if [ "${2:-}" = "--update" ]; then
  cp "$work/actual.txt" "$expected"
  echo "updated $expected ($(wc -l < "$expected") lines)"
  exit 0
fi
if diff -u --label expected --label actual "$expected" "$work/actual.txt" > "$work/diff.txt"; then
  echo "golden run unchanged ($(wc -l < "$expected") lines)"
else
  head -200 "$work/diff.txt"
  echo "golden run: the transcript differs from $expected; if the change is meant, run scripts/update-golden" >&2
  exit 1
fi
