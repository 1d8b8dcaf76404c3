#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program (under a virtual display when there
# is no display). Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
program="${STROVANE_BUILD_DIR:-build}/src/app/strovane"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$program" "$@"
fi
exec "$program" "$@"
