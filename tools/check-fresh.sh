#!/usr/bin/env bash
# Runs the README's commands, or the whole CI, on a fresh Debian 12 made by debootstrap in a folder
# (root only): a clone of this checkout's HEAD on a system that has nothing but Debian's minimal base
# and git (with CA certificates), so whatever the commands need has to come from tools/install-deps.sh.
#
#   tools/check-fresh.sh           tools/run-tests.sh there
#   tools/check-fresh.sh --ci      .ci/run there, as CI runs it (CI=true, no input), with its timings
#   tools/check-fresh.sh --play    tools/play.sh there under Xvfb, until the game's window opens
#
# The base system is kept in build/fresh-root/base and copied for each check; remove it to start over.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:---tests}
case $mode in
  --tests) command=(tools/run-tests.sh); label=tools/run-tests.sh ;;
  --ci) command=(env CI=true bash .ci/run); label=.ci/run ;;
  --play) label='tools/play.sh under Xvfb'; command=(bash -c 'Xvfb -displayfd 3 -nolisten tcp 3>/tmp/display 2>/dev/null & x=$!; sleep 2
    export DISPLAY=:$(cat /tmp/display)
    tools/play.sh >/tmp/play.log 2>&1 & p=$!
    for i in $(seq 900); do xdotool search --name Lodestar >/dev/null && break; kill -0 $p || break; sleep 1; done
    xdotool search --name Lodestar >/dev/null; open=$?
    kill $p $x 2>/dev/null; wait
    grep -v ^ALSA /tmp/play.log | tail -n 3
    [ $open = 0 ] && echo "the game window opened"') ;;
  *) echo "check-fresh.sh: unknown option $mode (--tests, --ci, --play)" >&2; exit 2 ;;
esac
if [[ $(id -u) -ne 0 ]]; then
  echo "check-fresh.sh makes a Debian system in a folder and needs root" >&2
  exit 1
fi
# The mounts below are made in a mount namespace of the script's own: where / or /dev is shared (as
# systemd mounts them), a devpts or tmpfs mounted over the copy's /dev would otherwise land on this
# machine's /dev/pts and /dev/shm too. Whatever the script leaves mounted goes when it ends.
if [[ -z ${CHECK_FRESH_NAMESPACE:-} ]]; then
  exec env CHECK_FRESH_NAMESPACE=1 unshare --mount --propagation private "$PWD/tools/check-fresh.sh" "$@"
fi
tools/install-deps.sh --packaging  # debootstrap

work=$PWD/build/fresh-root
base=$work/base
# The Debian 12 archives this machine's apt uses (the release, its updates and security fixes).
sources=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' |
          awk '$2 ~ /^bookworm/ && !seen[$0]++ { print "deb " $1 " " $2 " main" }')
if [[ ! -x $base/usr/bin/git ]]; then
  rm -rf "$base"
  mkdir -p "$work"
  debootstrap --variant=minbase bookworm "$base" "$(awk '$3 == "bookworm" { print $2; exit }' <<<"$sources")"
  echo "$sources" > "$base/etc/apt/sources.list"
  # Certificates this machine trusts beyond Debian's own (a proxy's) are needed for npm.
  mkdir -p "$base/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$base/usr/local/share/ca-certificates/" 2>/dev/null || true
  cp /etc/resolv.conf "$base/etc/resolv.conf"
  chroot "$base" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    sh -c 'apt-get update -q && apt-get install -y -q --no-install-recommends git ca-certificates && update-ca-certificates'
fi
root=$work/check
mounts=(proc sys dev dev/pts dev/shm tmp)
cleanup() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "$root/${mounts[$i]}" 2>/dev/null || true; done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
rm -rf --one-file-system "$root"
cp -a "$base" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount -t devpts devpts "$root/dev/pts"
mount -t tmpfs shm "$root/dev/shm"
mount -t tmpfs tmp "$root/tmp"
git clone -q "$PWD" "$root/root/lodestar"
if [[ $mode == --play ]]; then
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends xvfb xdotool >/dev/null
fi
echo "check-fresh: $label on a fresh Debian 12, at $(git log --oneline -1)"
start=$(date +%s)
chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  LANG=C.UTF-8 sh -c 'cd /root/lodestar && "$@"' check "${command[@]}" </dev/null
echo "check-fresh: passed in $(($(date +%s) - start)) s"
