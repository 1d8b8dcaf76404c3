#!/usr/bin/env bash
# Renders the widget gallery (every control of the theme kit, light and dark) into PNG files under
# build/shots/, on a virtual display when there is none. Usage: scripts/screenshot.sh [scene ...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${STROVANE_BUILD_DIR:-build}
out=${STROVANE_SHOTS_DIR:-$build_dir/shots}
scripts/install-deps.sh
scripts/build.sh >/dev/null
cmake --build "$build_dir" --target ui_gallery >/dev/null
mkdir -p "$out"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1200x24" "$build_dir/tools/ui_gallery/ui_gallery" "$out" "$@"
else
    "$build_dir/tools/ui_gallery/ui_gallery" "$out" "$@"
fi
ls -1 "$out"/*.png
