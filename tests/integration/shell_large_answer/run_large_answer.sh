#!/usr/bin/env bash
# A large answer reaches the real page as data, not inside a script: the page lists a folder of
# 20,000 files (an answer of about 2.7 MB, names with accents, CJK, U+2028 and a byte that is not
# UTF-8), gets every name as the back end gives it, and no script the shell had WebKit run for
# the page was longer than a small function's body. Asked in columns, the same folder comes as the
# same entries.
# Usage: run_large_answer.sh path/to/sorvanta path/to/large_answer.js. Exit 77 (skip) without Xvfb.
set -uo pipefail
BIN=$1
SCRIPT=$2
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../shell_smoke/window_run.sh"
require_xvfb shell_large_answer
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/home/.sorvanta/config/onboarding_done"
/usr/bin/python3 - "$WORK/many" <<'PY'
import os, sys
root = os.fsencode(sys.argv[1])
os.makedirs(root)
for i in range(20000):
    open(os.path.join(root, b"file-%05d.txt" % i), "w").close()
for name in ("é-accent.txt", "图片.png", "line\u2028sep.txt", 'quote"<script>\\.txt'):
    open(os.path.join(root, name.encode()), "w").close()
open(os.path.join(root, b"bad-\xff-byte.txt"), "w").close()
PY
FIXTURE=$(printf 'const LARGE = {"dir": "%s"};' "$WORK/many")
run_in_window "$WORK" "$BIN" "$FIXTURE" "$SCRIPT"

failed=0
expect 'smoke: large: entries 20005'
expect 'smoke: large: batch-as-data true'
expect 'smoke: large: names-kept true'
expect 'smoke: large: columns-same true'
expect 'smoke: done'
if grep -q '^smoke: large: fail' "$WORK/out"; then failed=1; fi
# Every script the shell ran for the page is a small function's body, whatever the answers held.
largest=$(sed -n 's/^smoke-shell: largest page script \([0-9]*\) bytes$/\1/p' "$WORK/out")
if [[ -z $largest ]]; then
  echo "MISSING: the largest page script"
  failed=1
elif ((largest > 4096)); then
  echo "FAIL: a script of $largest bytes carried an answer to the page"
  failed=1
fi
[[ $status -eq 0 ]] || failed=1
exit $failed
