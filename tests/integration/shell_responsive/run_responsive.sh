#!/usr/bin/env bash
# The real window keeps taking input while a duplicate scan floods the page with groups: during
# a scan of 25,000 pairs, a click on a sidebar place (xdotool) must be handled while the groups are
# still streaming in, not after the queue of them has drained, and the answer of the folder
# listing it asks for must reach the page before the groups that were queued when it came, and the
# folder must be shown (the breadcrumb names it) while the groups still stream.
# Usage: run_responsive.sh path/to/sorvanta path/to/responsive.js. Exit 77 (skip) without Xvfb
# or xdotool. PAIRS=n scans n pairs instead (bench/click-during-scan); only 25,000 is judged.
set -uo pipefail
BIN=$1
SCRIPT=$2
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../shell_smoke/window_run.sh"
require_xvfb shell_responsive
if ! command -v xdotool >/dev/null; then
  echo "shell_responsive: xdotool is not installed (scripts/bootstrap installs it); skipping"
  exit 77
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
HOME_DIR="$WORK/home"
PAIRS=${PAIRS:-25000}
mkdir -p "$HOME_DIR/Desktop" "$HOME_DIR/.sorvanta/config/onboarding_done"
echo marker > "$HOME_DIR/Desktop/marker.txt"
# PAIRS pairs of tiny files, each pair's content its own.
/usr/bin/python3 - "$HOME_DIR/pairs" "$PAIRS" <<'PY'
import os, sys
root, pairs = sys.argv[1], int(sys.argv[2])
for d in range((pairs + 249) // 250):
    folder = os.path.join(root, f"d{d:03}")
    os.makedirs(folder)
    for i in range(min(250, pairs - d * 250)):
        n = d * 250 + i
        for copy in ("a", "b"):
            with open(os.path.join(folder, f"{n}{copy}.pdf"), "w") as f:
                f.write(f"pair {n}\n")
PY
FLOOD=$((PAIRS < 2000 ? PAIRS / 2 : 1000))
PILE_MS=${PILE_MS:-1500}
HOLD_MS=${HOLD_MS:-0}
FIXTURE=$(printf 'const RESPONSIVE = {"home": "%s", "flood": %d, "pileMs": %d, "holdMs": %d};' "$HOME_DIR" "$FLOOD" \
  "$PILE_MS" "$HOLD_MS")
run_in_window "$WORK" "$HERE/drive_click.sh" "$FIXTURE" "$SCRIPT" DRIVE_PROGRAM="$BIN" DRIVE_OUT="$WORK/out" \
  LANGUAGE=en LANG=en_US.UTF-8

failed=0
[[ $PAIRS -eq 25000 ]] || exit $((status != 0))
expect 'smoke: responsive: scan-started true'
expect 'smoke: responsive: flooding true'
expect 'responsive-driver: clicked'
expect 'smoke: responsive: place-shown Desktop'
expect 'smoke: responsive: still-scanning true'
expect 'responsive-driver: handled true'
expect 'smoke: responsive: listing-answered'
expect 'smoke: responsive: folder-shown-while-streaming true'
expect 'smoke: responsive: listing-before-remaining-groups true'
expect 'smoke: responsive: listing-overtook-the-queue true'
expect 'smoke: responsive: done'
if grep -q '^smoke: responsive: fail' "$WORK/out"; then failed=1; fi
[[ $status -eq 0 ]] || failed=1
exit $failed
