#!/usr/bin/env bash
# The pan row as an operator meets it: an 8 MB marker (make-inputs.py KIND,
# "pieces" by default) opened in the program's own window under Xvfb and
# dragged with the right button, 5 pixels a step, the moves sent through the
# X test extension from this script's own connection. Each step is timed
# from just before its move is sent to the preview's next painted picture
# (ORLAT_PAINT_LOG); xdotool finds and places the window.
# bench/pan-row.sh [BUILD_DIR] [KIND]   (default build/rel, pieces)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/rel}" && pwd)
kind=${2:-pieces}
work=$(mktemp -d /tmp/pan-row.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
python3 "$here/make-inputs.py" "$kind" 8000000 "$work/marker.plt"
disp=$((90 + RANDOM % 400))
Xvfb ":$disp" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
export DISPLAY=":$disp" QT_QPA_PLATFORM=xcb
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
mkdir -p "$work/program"
ORLAT_PAINT_LOG="$work/paints" "$build/app/OrlatCenter" --program-dir "$work/program" "$work/marker.plt" \
  >/dev/null 2>&1 & pids+=($!)
win=$(xdotool search --sync --onlyvisible --pid "${pids[1]}" | head -1)
xdotool windowmove --sync "$win" 0 0 windowsize --sync "$win" 1600 1000
python3 - "$work/paints" "$win" <<'PY'
import ctypes, os, subprocess, sys, time
log, win = sys.argv[1], sys.argv[2]
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeRelativeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
dpy = x11.XOpenDisplay(None)
if not dpy: sys.exit("no X display")
def paints():
    try:
        return [float(l) for l in open(log).read().split()]
    except FileNotFoundError:
        return []
# The job shown: the paints settle once the import has drawn it.
end = time.monotonic() + 60
while time.monotonic() < end:
    n = len(paints()); time.sleep(1.5)
    if n and len(paints()) == n: break
geo = subprocess.run(["xdotool", "getwindowgeometry", win], capture_output=True, text=True).stdout
def x(*a): subprocess.run(["xdotool", *a], check=True)
# The preview is the lower pane of the window.
x("mousemove", "--window", win, "800", "750"); time.sleep(0.3)
xtst.XTestFakeButtonEvent(dpy, 3, 1, 0); x11.XFlush(dpy); time.sleep(0.3)
steps = []
for i in range(60):
    before = len(paints())
    t0 = time.monotonic()
    xtst.XTestFakeRelativeMotionEvent(dpy, 5 if i % 20 < 10 else -5, 0, 0)
    x11.XFlush(dpy)
    deadline = time.monotonic() + 2
    while time.monotonic() < deadline:
        p = paints()
        if len(p) > before and p[-1] >= t0: steps.append(p[-1] - t0); break
        time.sleep(0.0005)
    time.sleep(0.03)  # the next move after the picture, as a hand gives them
xtst.XTestFakeButtonEvent(dpy, 3, 0, 0); x11.XFlush(dpy)
steps.sort()
ms = lambda v: "%.1f ms" % (v * 1000)
print("| pan step, 8 MB marker, 1600x1000 window, event to painted picture | median %s, 90%% %s, max %s (%d of 60 painted) |"
      % (ms(steps[len(steps)//2]), ms(steps[int(len(steps)*0.9)]), ms(steps[-1]), len(steps)))
PY
