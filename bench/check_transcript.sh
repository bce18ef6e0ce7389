#!/usr/bin/env bash
# Guards the game's behaviour through speed work: plays docs/fight-back.txt with seed 3 for 300 s
# headless, straight into the fight (--quick-fight), and compares the transcript byte for byte with bench/expected/fight-back-seed3.txt.
#   bench/check_transcript.sh [build-dir]            compare (default build dir: build)
#   bench/check_transcript.sh [build-dir] --update   take the current transcript as the expected one,
#                                                    after a change meant to alter the bout
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
expected=bench/expected/fight-back-seed3.txt
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/app/wrestle" --headless --quick-fight --seconds 300 --seed 3 --script docs/fight-back.txt \
    --data-dir "$data" > "$data/transcript.txt"
if [ "${2:-}" = "--update" ]; then
  cp "$data/transcript.txt" "$expected"
  echo "updated $expected"
  exit 0
fi
if cmp -s "$data/transcript.txt" "$expected"; then
  echo "transcript unchanged ($(wc -l < "$expected") lines)"
else
  diff "$expected" "$data/transcript.txt" | head -20
  echo "the transcript differs from $expected" >&2
  exit 1
fi
