#!/usr/bin/env bash
# Drag and drop between the desktop program and other programs, and the list's dates: the real
# binary in a real window under Xvfb, GTK partner windows (dnd_partner) and a pointer driven by
# xdotool. The page script (dnd.js) reports where to press; each step waits, with a deadline,
# for what the other side reports before the next.
# Usage: run_dnd.sh path/to/sorvanta path/to/dnd_partner path/to/dnd.js. Exit 77 (skip) without
# Xvfb or xdotool.
set -uo pipefail
BIN=$1
PARTNER=$2
SCRIPT=$3
source "$(dirname "$0")/window_run.sh"
require_xvfb shell_dnd
if ! command -v xdotool >/dev/null; then
  echo "shell_dnd: xdotool is not installed (scripts/bootstrap installs it); skipping"
  exit 77
fi
if [[ -z ${SORVANTA_DND_DISPLAY:-} ]]; then
  SORVANTA_DND_DISPLAY=1 exec timeout -k 5 150 xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'finish; exit 1' TERM
DIR=$WORK/home/Desktop
# The first-run guide stays closed: its marker folder is there.
mkdir -p "$DIR" "$WORK/outside" "$WORK/home/.sorvanta/config/onboarding_done"
DRAGGED="$DIR/drag me ü.txt"
DROPPED_NAME="dropped ü #1.txt"
MOVED="$DIR/move me.txt"
FOLDER="$DIR/a folder"
mkdir -p "$FOLDER"
echo inside > "$DRAGGED"
echo moving > "$MOVED"
echo outside > "$WORK/outside/$DROPPED_NAME"
FIXTURE=$(printf 'const SMOKE = {"dir": "%s", "dragged": "%s", "droppedName": "%s", "moved": "%s", "folder": "%s"};' \
  "$DIR" "$DRAGGED" "$DROPPED_NAME" "$MOVED" "$FOLDER")
{ printf '%s\n' "$FIXTURE"; cat "$HERE_SMOKE/page_bridge.js" "$SCRIPT"; } > "$WORK/injected.js"

env HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK" SORVANTA_SMOKE_SCRIPT="$WORK/injected.js" \
  WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 \
  LIBGL_ALWAYS_SOFTWARE=1 WEBKIT_DISABLE_COMPOSITING_MODE=1 NO_AT_BRIDGE=1 GDK_BACKEND=x11 \
  "$BIN" >"$WORK/out" 2>"$WORK/err" </dev/null &
PROGRAM=$!
PIDS+=("$PROGRAM")

finish() {
  cat "$WORK/out"
  echo "--- stderr (last lines) ---"
  tail -n 20 "$WORK/err"
}
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
stop() { # what failed
  fail "$1"
  finish
  exit 1
}
# Waits up to SECONDS (30) for a line of FILE that starts with PREFIX; prints the rest of it.
wait_line() { # file prefix [seconds]
  local line
  for _ in $(seq $((${3:-30} * 20))); do
    line=$(grep -m1 -F -- "$2" "$1" 2>/dev/null) && { printf '%s\n' "${line#"$2"}"; return 0; }
    kill -0 "$PROGRAM" 2>/dev/null || break
    sleep 0.05
  done
  return 1
}
# The page's point after PREFIX ("X Y"); fails when the page reports none.
point() { # prefix
  local xy
  xy=$(wait_line "$WORK/out" "$1")
  [[ $xy =~ ^[0-9]+\ [0-9]+$ ]] && echo "$xy"
}
# Starts a partner window at X,Y and waits until it is shown.
start_partner() { # mode x y arg log
  "$PARTNER" "$1" "$2" "$3" "$4" >"$5" 2>&1 &
  PIDS+=($!)
  wait_line "$5" ready >/dev/null || fail "the $1 window never showed"
}
# Moves the pressed pointer from X0,Y0 to X1,Y1 in small steps, as a hand would.
drag_path() { # x0 y0 x1 y1
  for k in $(seq 1 24); do
    xdotool mousemove $(($1 + ($3 - $1) * k / 24)) $(($2 + ($4 - $2) * k / 24))
    sleep 0.03
  done
}
# Keeps nudging the pointer at X,Y until FILE has a line starting with PREFIX (30 s at most).
hover_until() { # x y file prefix
  local i
  for i in $(seq 300); do
    grep -q -F -- "$4" "$3" && return 0
    xdotool mousemove "$1" $(($2 + i % 2))
    sleep 0.1
  done
  return 1
}

# The page first waits (up to 60 s) for the window's size.
wait_line "$WORK/out" 'smoke: listed true' 90 >/dev/null || stop "the page never listed the folder"
# The page may list before the window is mapped: wait until it is shown.
WINDOW=
for _ in $(seq 300); do
  WINDOW=$(xdotool search --onlyvisible --name '^Sorvanta$' 2>/dev/null | head -n 1)
  [[ -n $WINDOW ]] && break
  sleep 0.1
done
[[ -n $WINDOW ]] || stop "the window was never shown"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
WX=$X WY=$Y
echo "# window at $WX,$WY"

# A file dropped from another program's window.
XY=$(point 'smoke: drop-at ') || stop "the page gave no point to drop on"
read -r PX PY <<<"$XY"
start_partner source 0 0 "$WORK/outside/$DROPPED_NAME" "$WORK/source.log"
xdotool mousemove 60 40
xdotool mousedown 1
drag_path 60 40 $((WX + PX)) $((WY + PY))
hover_until $((WX + PX)) $((WY + PY)) "$WORK/out" 'smoke: drop-zone ' || fail "the page saw no drag"
xdotool mouseup 1
wait_line "$WORK/out" 'smoke: dropped ' >/dev/null
[[ -f "$DIR/$DROPPED_NAME" && $(cat "$DIR/$DROPPED_NAME") == outside ]] || fail "the dropped file was not copied"

# A file dragged onto a folder inside the page.
XY=$(point 'smoke: move-from ') || stop "the page gave no file to move"
read -r MX MY <<<"$XY"
XY=$(point 'smoke: move-to ') || stop "the page gave no folder to move into"
read -r TX TY <<<"$XY"
xdotool mousemove $((WX + MX)) $((WY + MY)) mousedown 1
drag_path $((WX + MX)) $((WY + MY)) $((WX + TX)) $((WY + TY))
hover_until $((WX + TX)) $((WY + TY)) "$WORK/out" 'smoke: move-over ' || fail "the folder saw no drag"
xdotool mouseup 1
wait_line "$WORK/out" 'smoke: moved ' >/dev/null
[[ -f "$FOLDER/move me.txt" ]] || fail "the file was not moved into the folder"

# A file dragged out onto another program's window.
XY=$(point 'smoke: drag-from ') || stop "the page gave no file to drag"
read -r RX RY <<<"$XY"
start_partner target 0 860 "$WORK/received" "$WORK/target.log"
xdotool mousemove $((WX + RX)) $((WY + RY)) mousedown 1
drag_path $((WX + RX)) $((WY + RY)) 70 910
hover_until 70 910 "$WORK/target.log" motion || fail "the drag never reached the other window"
xdotool mouseup 1
for _ in $(seq 300); do [[ -f "$WORK/received" ]] && break; sleep 0.1; done
echo "--- the other window received:"
cat "$WORK/received" 2>/dev/null
URI="file://$DIR/drag%20me%20%C3%BC.txt"
grep -q "^targets .*text/uri-list" "$WORK/received" 2>/dev/null || fail "no text/uri-list offered"
grep -qF "text/uri-list $URI" "$WORK/received" 2>/dev/null || fail "the URI list lacks $URI"
grep -qxF "text/plain;charset=utf-8 $DRAGGED" "$WORK/received" 2>/dev/null || fail "the plain text lacks the path"

touch "$DIR/finished"
wait "$PROGRAM"
status=$?
finish
echo "--- exit status $status ---"
for code in en zh ja ko de fr es; do expect "smoke: dates $code whole"; done
expect 'smoke: drop-zone true'
expect 'smoke: dropped true'
expect 'smoke: move-over true'
expect 'smoke: moved true'
expect 'smoke: finished true'
expect 'smoke: done'
grep -q '^smoke: fail' "$WORK/out" && failed=1
[[ $status -eq 0 ]] || failed=1
exit $failed
