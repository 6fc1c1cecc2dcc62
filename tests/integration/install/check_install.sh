#!/usr/bin/env bash
# Installs the regular build into a temporary prefix and checks what a Linux desktop needs:
# the program, the hicolor icons at their sizes, the scalable drawing, a valid desktop entry,
# the window icons compiled into the program, and that the installed program works on its own:
# it finds its helpers and ONNX Runtime in the prefix, with the build tree out of its reach.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
BUILD=$(realpath "$1")
SOURCE=$(realpath "$2")
HERE=$(dirname "$(realpath "$0")")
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

for file in lib/sorvanta/bin/iconpeek lib/sorvanta/bin/pdfglean; do
  [[ -x "$PREFIX/$file" ]] || fail "$file is not installed"
done
[[ -f "$PREFIX/lib/sorvanta/libonnxruntime.so.1" ]] || fail "ONNX Runtime is not installed in lib/sorvanta"
[[ -f "$PREFIX/lib/sorvanta/libsorvanta-gtk-clipboard.so" ]] || fail "the clipboard module is not installed in lib/sorvanta"
[[ -f "$PREFIX/lib/sorvanta/libsorvanta-qpdf.so" ]] || fail "the qpdf module is not installed in lib/sorvanta"

# The installed host answers a PDF probe and an icon. It runs in a mount namespace of its own
# where the build folder and the bootstrap's .deps are empty, so nothing can come from the build
# tree; the hiding is private to that process, and the tests running beside this one still see
# both. Without user namespaces the host runs as it is: its lookups start from its own file and
# from the working folder, which lies outside the build tree.
WORK=$PREFIX/work
mkdir -p "$WORK/home"
cp "$HERE/page.pdf" "$WORK/page.pdf"
hide=(unshare -rm --propagation private sh -c
  'mount -t tmpfs none "$1" && mount -t tmpfs none "$2" && shift 2 && exec "$@"' sh "$BUILD" "$SOURCE/.deps")
if ! "${hide[@]}" true 2>/dev/null; then
  echo "note: no user namespaces; the build tree is not hidden from the installed program"
  hide=()
fi
requests='{"id":1,"cmd":"probe_text_extraction","args":{"path":"'$WORK'/page.pdf"}}
{"id":2,"cmd":"get_file_icon","args":{"path":"'$WORK'/page.pdf","size":32}}'
if [[ -x "$PREFIX/bin/sorvanta-headless" ]]; then
  answers=$(cd "$WORK" && printf '%s\n' "$requests" |
    env -u ORT_DYLIB_PATH -u DISPLAY -u WAYLAND_DISPLAY HOME="$WORK/home" \
      "${hide[@]}" "$PREFIX/bin/sorvanta-headless" 2>"$WORK/stderr") || fail "the installed host failed"
  probe=$(grep '"id":1,' <<<"$answers" || true)
  [[ "$probe" == *'"source":"pdfkit"'* && "$probe" == *'Installed helpers read this page'* ]] ||
    fail "no PDF text from the installed program: $answers"
  grep -q '"id":2,"ok":"data:image/png;base64,' <<<"$answers" || fail "no icon from the installed program: $answers"
  if grep -q 'libonnxruntime.* not found' "$WORK/stderr"; then fail "the installed program: $(cat "$WORK/stderr")"; fi
else
  fail "bin/sorvanta-headless is not installed"
fi

((failed == 0)) && echo "install: program, helpers, runtime, icons and desktop entry in place"
exit "$failed"
