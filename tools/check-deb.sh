#!/usr/bin/env bash
# Installs the Debian package on a fresh Debian 12 system made by debootstrap in a folder (root
# only), then starts the installed game there as an ordinary user: headless, from the installed
# files alone, also from a folder that holds somebody else's Resources; and reads its manual page. Usage: tools/check-deb.sh [PACKAGE.deb]   (default: builds one with tools/make-deb.sh)
# The fresh system is kept in build/deb-root/base and copied for each check; remove it to start over.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $(id -u) -ne 0 ]]; then
  echo "check-deb.sh makes a Debian system in a folder and needs root" >&2
  exit 1
fi
deb=${1:-$(tools/make-deb.sh | tail -n 1)}
deb=$(realpath "$deb")
tools/install-deps.sh --packaging

work=$PWD/build/deb-root
base=$work/base
if [[ ! -x $base/usr/bin/apt-get ]]; then
  rm -rf "$base"
  mkdir -p "$work"
  # The mirror this machine's apt uses for Debian 12.
  mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' |
           awk '$2 == "bookworm" { print $1; exit }')
  debootstrap --variant=minbase bookworm "$base" ${mirror:+"$mirror"}
fi
root=$work/check
rm -rf "$root"
cp -a "$base" "$root"
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/lodestar.deb"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
in_root apt-get update -q
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/lodestar.deb man-db
in_root useradd --create-home player
# Debian's PATH for users, /usr/games included.
as_player() { chroot --userspec=player:player "$root" /usr/bin/env -i PATH=/usr/bin:/bin:/usr/games HOME=/home/player "$@"; }

# Without /proc the program cannot see where it was started from and uses the configured location.
as_player sh -c 'cd /tmp && lodestar --version && lodestar --headless --frames 60 --screenshot /tmp/first.png'
mount -t proc proc "$root/proc"
as_player sh -c 'cd /tmp && lodestar --headless --frames 60 --seed 1 --dump-state /tmp/state.json'
# A folder that happens to hold a Resources/Sprites is no business of the installed game.
as_player sh -c 'mkdir -p /tmp/other/Resources/Sprites && cd /tmp/other && lodestar --headless --frames 10'
as_player sh -c 'man -P cat 6 lodestar' >"$work/manual.txt"
grep 'match-three puzzle game' "$work/manual.txt" >/dev/null
test -s "$root/tmp/first.png"
test -s "$root/tmp/state.json"
test -s "$root/home/player/.local/share/lodestar/settings.db"
test -x "$root/usr/games/lodestar"
for f in /usr/share/applications/org.lodestargame.lodestar.desktop /usr/share/doc/lodestar/copyright \
         /usr/share/doc/lodestar/changelog.gz /usr/share/man/man6/lodestar.6.gz \
         /usr/share/metainfo/org.lodestargame.lodestar.metainfo.xml \
         /usr/share/icons/hicolor/48x48/apps/org.lodestargame.lodestar.png; do
  test -f "$root$f"
done
cp "$root/tmp/first.png" "$work/first-frame.png"
echo "the package installs and runs on a fresh Debian 12, and man 6 lodestar reads there: $(basename "$deb");" \
     "first frame in $work/first-frame.png"
