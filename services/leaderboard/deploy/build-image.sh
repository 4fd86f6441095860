#!/bin/sh
# Builds the leaderboard service's container image from this checkout.
# Usage: services/leaderboard/deploy/build-image.sh [TAG]   (default quickhands-leaderboard)
# Needs docker (or podman: DOCKER=podman).
set -eu
top=$(cd "$(dirname "$0")/../../.." && pwd)
tool=${DOCKER:-docker}
command -v "$tool" >/dev/null 2>&1 || { echo "build-image: $tool not found" >&2; exit 1; }
exec "$tool" build -f "$top/services/leaderboard/deploy/Containerfile" -t "${1:-quickhands-leaderboard}" "$top"
