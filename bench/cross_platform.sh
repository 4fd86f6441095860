#!/usr/bin/env bash
# The desktop and browser builds on the same games: each replay that
# bench_cross_platform_games writes is played again by the desktop's `quickhands --verify`
# and by the browser build's checker under Node, each writing every frame's state digest.
# Prints, per game, both answers, the frames whose digests agree and the first that does
# not; then the share of agreeing frames over all games.
#   bench/cross_platform.sh [BUILD_DIR] [WEB_BUILD_DIR] [GAMES] [SECONDS]
set -euo pipefail
build=${1:-build}
web=${2:-build-web/.build}
games=${3:-20}
seconds=${4:-60}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$build/bench/bench_cross_platform_games" "$tmp" --games "$games" --seconds "$seconds" > /dev/null
total=0
agree=0
for n in $(seq 1 "$games"); do
  r=$tmp/seed-$n.qhr
  desktop=$("$build/quickhands" --verify "$r" --state-hash-out "$r.desktop" || true)
  browser=$(node "$web/quickhands-verify.js" --verify "$r" --state-hash-out "$r.web" || true)
  read -r frames same first < <(awk '
    NR == FNR { want[$1] = $2; n++; next }
    { m++; if (want[$1] == $2) same++; else if (first == "") first = $1 }
    END { print (n > m ? n : m), same + 0, (first == "" ? "-" : first) }' "$r.desktop" "$r.web")
  total=$((total + frames))
  agree=$((agree + same))
  printf 'seed %2d  %5d frames  %5d agree  first differing frame %-5s  desktop: %s | browser: %s\n' \
    "$n" "$frames" "$same" "$first" "$desktop" "$browser"
done
awk -v a="$agree" -v t="$total" 'BEGIN { printf "frames agreeing: %d of %d (%.2f %%)\n", a, t, 100 * a / t }'
