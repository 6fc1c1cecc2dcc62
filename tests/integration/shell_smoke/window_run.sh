# Sourced by the runners of the desktop program's tests (a real window under Xvfb, real WebKit,
# a script injected into the page through SORVANTA_SMOKE_SCRIPT).
HERE_SMOKE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Ends the runner with 77 (skip) when Xvfb is missing.
require_xvfb() { # name
  if ! command -v xvfb-run >/dev/null || ! command -v Xvfb >/dev/null; then
    echo "$1: Xvfb is not installed (scripts/bootstrap installs xvfb); skipping"
    exit 77
  fi
}

# Runs PROGRAM with HOME in WORK and the page script made of FIXTURE (a line of script),
# page_bridge.js and SCRIPT; extra NAME=value words go to its environment. Output in WORK/out and
# WORK/err, printed; the exit status in `status`.
run_in_window() { # work program fixture script [NAME=value...]
  local work=$1 program=$2 fixture=$3 script=$4
  shift 4
  mkdir -p "$work/home"
  { printf '%s\n' "$fixture"; cat "$HERE_SMOKE/page_bridge.js" "$script"; } > "$work/injected.js"
  # Test environment only: WebKit's sandbox cannot start as root in a container, and there is no GPU.
  env HOME="$work/home" XDG_RUNTIME_DIR="$work" SORVANTA_SMOKE_SCRIPT="$work/injected.js" \
    WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 \
    LIBGL_ALWAYS_SOFTWARE=1 WEBKIT_DISABLE_COMPOSITING_MODE=1 NO_AT_BRIDGE=1 GDK_BACKEND=x11 "$@" \
    timeout -k 5 120 xvfb-run -a -s "-screen 0 1600x1000x24" "$program" >"$work/out" 2>"$work/err" </dev/null
  status=$?
  cat "$work/out"
  echo "--- stderr (last lines) ---"
  tail -n 20 "$work/err"
  echo "--- exit status $status ---"
}

# A fixed line the run must have printed; sets `failed` when it has not.
expect() { # line
  if ! grep -qxF -- "$1" "$WORK/out"; then
    echo "MISSING: $1"
    failed=1
  fi
}
