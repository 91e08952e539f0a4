#!/usr/bin/env bash
# Fetches the source of the C++ libraries that the web build compiles itself, since Debian packages
# them for the desktop only: pugixml, from Debian's source archive with `apt-get source` (apt checks
# it against the archive's signed index). The mirror is the one this machine's apt uses. Unpacks into
# build/web-sources/ (kept; remove it to fetch again).
set -euo pipefail
cd "$(dirname "$0")/.."
dest=$PWD/build/web-sources
[[ -f $dest/pugixml/src/pugixml.cpp ]] && exit 0

suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' | awk -v s="$suite" '$2 == s { print $1; exit }')
if [[ -z $mirror ]]; then
  echo "web-sources: apt has no Debian archive for $suite configured" >&2
  exit 1
fi
work=$dest/apt
mkdir -p "$work/lists/partial" "$work/archives/partial"
echo "deb-src $mirror $suite main" > "$work/sources.list"
opts=(-q -o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/nonexistent
      -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work" -o APT::Sandbox::User="$(id -un)")
apt-get "${opts[@]}" update >/dev/null
(cd "$work" && apt-get "${opts[@]}" source --download-only pugixml >/dev/null)
rm -rf "$dest/pugixml" "$dest"/pugixml-*/
tar -xzf "$work"/pugixml_*.orig.tar.gz -C "$dest"
mv "$dest"/pugixml-*/ "$dest/pugixml"
echo "web-sources: pugixml from $(basename "$work"/pugixml_*.orig.tar.gz)"
