#!/usr/bin/env bash
# The update journey in the desktop program: a real window under Xvfb, an HTTPS update server on
# 127.0.0.1 with a certificate and a minisign key pair made here. The page is offered a tampered
# update first (refused, program unchanged), then a good one, which installs and restarts into
# the new program. Works on a copy of the program. Exit 77 (skip) without Xvfb.
# Usage: run_update.sh path/to/sorvanta path/to/update.js
set -uo pipefail
BIN=$1
SCRIPT=$2
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../shell_smoke/window_run.sh"
require_xvfb shell_update
WORK=$(mktemp -d)
SERVER_PID=
cleanup() { [[ -n $SERVER_PID ]] && kill "$SERVER_PID" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
mkdir -p "$WORK/app" "$WORK/site"
cp "$BIN" "$WORK/app/sorvanta"
cp "$BIN" "$WORK/original"

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$WORK/tls.key" -out "$WORK/tls.crt" 2>/dev/null || exit 1
minisign -G -W -p "$WORK/update.pub" -s "$WORK/update.sec" >/dev/null || exit 1

# The new program: records that it was started, with its arguments, and ends.
cat > "$WORK/site/pkg" <<SCRIPT
#!/bin/sh
echo "new program started" > "$WORK/restarted"
SCRIPT
minisign -S -s "$WORK/update.sec" -m "$WORK/site/pkg" -t "sorvanta 9.9.9" >/dev/null || exit 1
{ cat "$WORK/site/pkg"; echo "# tampered"; } > "$WORK/site/pkg-bad"
SIG=$(base64 -w0 < "$WORK/site/pkg.minisig")

/usr/bin/python3 "$HERE/serve_https.py" "$WORK/site" "$WORK/tls.crt" "$WORK/tls.key" > "$WORK/port" &
SERVER_PID=$!
for _ in $(seq 100); do [[ -s $WORK/port ]] && break; sleep 0.1; done
PORT=$(head -n1 "$WORK/port")
[[ -n $PORT ]] || { echo "the update server did not start"; exit 1; }
manifest() { # file url
  printf '{"version":"9.9.9","notes":"Journey notes","pub_date":"2026-12-16T00:00:00Z","platforms":{"linux-x86_64":{"url":"%s","signature":"%s"},"linux-aarch64":{"url":"%s","signature":"%s"}}}' \
    "$2" "$SIG" "$2" "$SIG" > "$1"
}
manifest "$WORK/site/latest-1.json" "https://127.0.0.1:$PORT/pkg-bad"
manifest "$WORK/site/latest-2.json" "https://127.0.0.1:$PORT/pkg"
PKG_SIZE=$(stat -c %s "$WORK/site/pkg")
ORIGINAL_SHA=$(sha256sum < "$WORK/original" | cut -d' ' -f1)
FIXTURE=$(printf 'const UPDATE = {"program": "%s", "sha256": "%s"};' "$WORK/app/sorvanta" "$ORIGINAL_SHA")
run_in_window "$WORK" "$WORK/app/sorvanta" "$FIXTURE" "$SCRIPT" \
  SORVANTA_UPDATE_ENDPOINT="https://127.0.0.1:$PORT/latest.json" \
  SORVANTA_UPDATE_PUBKEY="$(base64 -w0 < "$WORK/update.pub")" SORVANTA_UPDATE_CA_FILE="$WORK/tls.crt"

failed=0
expect 'smoke: offer 9.9.9 from 0.9.17 notes Journey notes'
expect "smoke: tampered {\"ok\":false,\"value\":\"the update's signature does not match its content\"}"
expect 'smoke: unchanged-after-tampered true'
expect 'smoke: install {"ok":true,"value":null}'
expect "smoke: progress started $PKG_SIZE received $PKG_SIZE finished last"
expect 'smoke: restarting'
if grep -q '^smoke: fail' "$WORK/out"; then failed=1; fi
if ! cmp -s "$WORK/app/sorvanta" "$WORK/site/pkg"; then
  echo "FAILED: the program was not replaced by the package"
  failed=1
fi
if [[ "$(cat "$WORK/restarted" 2>/dev/null)" != "new program started" ]]; then
  echo "FAILED: the restart did not start the new program"
  failed=1
fi
if ls -A "$WORK/app" | grep -qv '^sorvanta$'; then
  echo "FAILED: files left beside the program: $(ls -A "$WORK/app")"
  failed=1
fi
[[ $status -eq 0 ]] || failed=1
exit $failed
