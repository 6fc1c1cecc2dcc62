#!/usr/bin/env bash
# Run inside the X server by run_responsive.sh: starts DRIVE_PROGRAM, waits for the page to ask
# for a click ("smoke: responsive: click-at X Y"), clicks there with xdotool and reports whether the
# page answers "smoke: responsive: place-shown", then "listing-answered". How long each takes is printed,
# never judged: the page itself tells whether the scan was still streaming when the click was handled
# and whether the listing's answer came before the groups queued ahead of it.
set -uo pipefail
WAIT_MS=20000

"$DRIVE_PROGRAM" &
program=$!

now_ms() { date +%s%3N; }
# Polls the output for a line starting with PREFIX until DEADLINE (ms); prints the line.
wait_line() { # prefix deadline
  while (($(now_ms) < $2)); do
    local line
    line=$(grep -m1 "^$1" "$DRIVE_OUT") && { echo "$line"; return 0; }
    kill -0 "$program" 2>/dev/null || return 1
    sleep 0.02
  done
  return 1
}

if ask=$(wait_line 'smoke: responsive: click-at ' $(($(now_ms) + 60000))); then
  read -r _ _ _ x y <<<"$ask"
  window=$(xdotool search --onlyvisible --pid "$program" | head -n 1)
  xdotool mousemove --window "$window" "$x" "$y" click 1
  clicked=$(now_ms)
  echo "responsive-driver: clicked"
  handled=false
  if wait_line 'smoke: responsive: place-shown' $((clicked + WAIT_MS)) >/dev/null; then
    echo "responsive-driver: handled after $(($(now_ms) - clicked)) ms"
    handled=true
    if wait_line 'smoke: responsive: listing-answered' $((clicked + 60000)) >/dev/null; then
      echo "responsive-driver: listing answered after $(($(now_ms) - clicked)) ms"
    fi
    if wait_line 'smoke: responsive: folder-shown' $((clicked + 60000)) >/dev/null; then
      echo "responsive-driver: folder shown after $(($(now_ms) - clicked)) ms"
    fi
  else
    echo "responsive-driver: not handled within ${WAIT_MS} ms"
    kill "$program"
  fi
  echo "responsive-driver: handled $handled"
fi
wait "$program"
