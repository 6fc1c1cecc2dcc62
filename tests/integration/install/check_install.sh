#!/usr/bin/env bash
# Installs the regular build into a temporary prefix and checks what a Linux desktop needs:
# the program, the hicolor icons at their sizes, the scalable drawing, a valid desktop entry,
# and the window icons compiled into the program.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
BUILD=$1
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null

failed=0
fail() { echo "FAIL: $*"; failed=1; }

[[ -x "$PREFIX/bin/sorvanta" ]] || fail "bin/sorvanta is not installed"
for size in 16 22 24 32 48 64 128 256 512; do
  png="$PREFIX/share/icons/hicolor/${size}x${size}/apps/sorvanta.png"
  if [[ ! -f "$png" ]]; then
    fail "missing $png"
    continue
  fi
  # PNG signature, then the IHDR chunk: width and height as big-endian 32-bit numbers.
  hex=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  signature=${hex:0:16} width=${hex:32:8} height=${hex:40:8}
  [[ "$signature" == 89504e470d0a1a0a ]] || fail "$png is not a PNG"
  [[ $((16#$width))x$((16#$height)) == "${size}x${size}" ]] || fail "$png is $((16#$width))x$((16#$height))"
done
[[ -f "$PREFIX/share/icons/hicolor/scalable/apps/sorvanta.svg" ]] || fail "missing the scalable icon"

entry="$PREFIX/share/applications/sorvanta.desktop"
if [[ ! -f "$entry" ]]; then
  fail "missing $entry"
else
  grep -qx 'Icon=sorvanta' "$entry" || fail "the desktop entry does not name the icon"
  grep -qx 'Exec=sorvanta' "$entry" || fail "the desktop entry does not start the program"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "the desktop entry is not valid"
  fi
fi

if command -v gresource >/dev/null && [[ -x "$PREFIX/bin/sorvanta" ]]; then
  icons=$(gresource list "$PREFIX/bin/sorvanta" | grep -c '/icons/[0-9]*\.png$' || true)
  ((icons > 0)) || fail "the program carries no window icon"
fi

((failed == 0)) && echo "install: program, icons and desktop entry in place"
exit "$failed"
