#!/usr/bin/env bash
# Makes po/lodestar.pot, the template of every text the game shows, from the sources: the texts
# given to tr(), trn() and N_() (see src/engine/Translations.h). Comments that start with
# "TRANSLATORS:" just above such a text go into the template for the translators.
#
#   tools/i18n/update-pot.sh            writes po/lodestar.pot
#   tools/i18n/update-pot.sh --check    fails, naming the texts, when po/lodestar.pot is not what
#                                       the sources give (the test suite runs this)
#   tools/i18n/update-pot.sh --merge    also brings every po/<code>.po up to the template (msgmerge)
set -euo pipefail
cd "$(dirname "$0")/../.."

mode=${1:-write}
case $mode in write | --check | --merge) ;; *) echo "usage: $0 [--check|--merge]" >&2; exit 2 ;; esac
command -v xgettext >/dev/null || { echo "$0: xgettext is missing (Debian's gettext: tools/install-deps.sh)" >&2; exit 1; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
# File names only, no line numbers: the template changes when a text does, not when code moves.
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
  xgettext --files-from=- --from-code=UTF-8 --language=C++ --output="$out" \
    --keyword= --keyword=tr --keyword=trn:1,2 --keyword=N_ --add-comments=TRANSLATORS: \
    --add-location=file --sort-by-file --package-name=Lodestar --msgid-bugs-address=https://lodestargame.org/ \
    --copyright-holder="Lodestar developers"
# Our own opening lines, no creation date and a UTF-8 header: the same sources give the same file.
sed -i -e '1,4c\
# The texts Lodestar shows, made from its sources by tools/i18n/update-pot.sh: do not edit.\
# Translations are po/<code>.po (po/README.md says how to add one and keep it up to date).\
# This file is distributed under the same licence as Lodestar.' \
  -e '/^"POT-Creation-Date:/d' -e 's/charset=CHARSET/charset=UTF-8/' "$out"

if [[ $mode == --check ]]; then
  if ! diff -u po/lodestar.pot "$out" >/dev/null; then
    echo "po/lodestar.pot is not what the sources give; run tools/i18n/update-pot.sh --merge and translate" \
         "what is new. The differences:" >&2
    diff -u po/lodestar.pot "$out" | grep -E '^[-+](msgid|msgid_plural) ' >&2 || diff -u po/lodestar.pot "$out" >&2 || true
    exit 1
  fi
  exit 0
fi
cp "$out" po/lodestar.pot
if [[ $mode == --merge ]]; then
  while read -r code; do
    [[ $code =~ ^[a-z] ]] || continue
    msgmerge --quiet --update --backup=none --no-fuzzy-matching --add-location=file --sort-by-file \
      "po/$code.po" po/lodestar.pot
  done < po/LINGUAS
fi
