#!/usr/bin/env bash
# Smoke test of the desktop program: the real binary, a real window under Xvfb and real
# WebKit, with a test script injected into the page (SORVANTA_SMOKE_SCRIPT).
# Usage: run_smoke.sh path/to/sorvanta path/to/smoke.js. Exit 77 (skip) without Xvfb.
set -uo pipefail
BIN=$1
SCRIPT=$2
source "$(dirname "$0")/window_run.sh"
require_xvfb shell_smoke
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/files/folder.png"
base64 -d > "$WORK/files/one.png" <<<'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=='
mkfifo "$WORK/files/pipe.png"
FIXTURE=$(printf 'const SMOKE = {"dir": "%s", "png": "%s", "fifo": "%s", "folder": "%s"};' \
  "$WORK/files" "$WORK/files/one.png" "$WORK/files/pipe.png" "$WORK/files/folder.png")
run_in_window "$WORK" "$BIN" "$FIXTURE" "$SCRIPT"

failed=0
expect 'smoke: window-visible true'
expect 'smoke: mounted true'
expect 'smoke: body-font Inter installed'
expect 'smoke: sync {"ok":true,"value":null}'
expect 'smoke: unknown {"ok":false,"value":"Command no_such_command not found"}'
expect 'smoke: async-answered true'
expect 'smoke: plugin-refused {"ok":false,"value":"plugin:window|close not allowed by the capability of window main"}'
expect 'smoke: title-kept true'
expect 'smoke: listen {"ok":true,"value":null}'
expect 'smoke: events ["smoke-event"]'
expect 'smoke: event-payload-kept true'
expect 'smoke: clipboard true'
expect 'smoke: icon true'
expect "smoke: csp default-src 'self' ipc: http://ipc.localhost sorvanta: http://sorvanta.localhost; img-src 'self' asset: asset://localhost http://asset.localhost data: blob:; media-src 'self' asset: asset://localhost http://asset.localhost blob: data:"
expect 'smoke: file loaded 1x1'
expect 'smoke: fifo refused'
expect 'smoke: folder refused'
expect 'smoke: missing refused'
expect 'smoke-shell: navigation-refused https://example.invalid/elsewhere'
expect 'smoke: after-navigation sorvanta://localhost/index.html'
expect 'smoke: done'
if grep -q '^smoke: fail' "$WORK/out"; then failed=1; fi
if grep -q '^smoke: bad-args {"ok":false,"value":"invalid args `taskId` for command `cancel_task`' "$WORK/out"; then :; else
  echo "MISSING: bad-args answer"
  failed=1
fi
[[ $status -eq 0 ]] || failed=1
exit $failed
