#!/usr/bin/env python3
"""Finishes the web build's site around the compiled game (index.js, index.wasm).

    make_site.py --site DIR --resources DIR --font FILE --mp3 DIR --page FILE --worker FILE
                 --manifest FILE --first PATH... [--copy FILE...] [--locale DIR]

Writes into the site folder:
  index.data          the first data package: what the first frames need (--first, paths under
                      Resources, the font cut to the characters the game draws, and the
                      translations, --locale, under /locale)
  more.data           the rest of the data but the sounds, fetched after the first frame
  sounds-ogg.data     the sounds as Ogg Vorbis, and sounds-mp3.data the same from the same masters
                      as MP3 (--mp3), for browsers that decode no Vorbis; the page takes one
  index.html          the page, told the sizes of what it downloads
  sw.js               the service worker, with this build's files and a version made of their bytes
  manifest.webmanifest, the icons it names, the icon as SVG, the files given with --copy, and
  screenshots/ with the pictures the desktop's AppStream metadata shows (--screenshots)
and next to every file that compresses, a Brotli (.br) and a gzip (.gz) copy for servers to send.
A package is "LDPK", the length of its index (32 bits, little-endian), the index (JSON: each file's
path and size) and the files' bytes (see src/engine/backends/web/browser/packages.js).
"""

import argparse
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys

ICON_SIZES = (32, 48, 128, 192, 256, 512)
# Files worth sending compressed, and the least they must shrink by for their copies to be kept.
COMPRESSED = ('.html', '.js', '.wasm', '.data', '.webmanifest', '.txt', '.svg')
LEAST_SAVING = 0.05


def write_package(path, files):
    """files: (path in the game's file system, bytes) in order."""
    index = json.dumps([{'path': name, 'size': len(data)} for name, data in files],
                       separators=(',', ':')).encode('utf-8')
    with open(path, 'wb') as out:
        out.write(b'LDPK' + struct.pack('<I', len(index)) + index)
        for _, data in files:
            out.write(data)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def resource_files(root):
    """Every file under the Resources folder, by its path relative to it, in a steady order."""
    found = []
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        for name in sorted(names):
            full = os.path.join(folder, name)
            found.append(os.path.relpath(full, root).replace(os.sep, '/'))
    return found


def make_packages(args):
    everything = resource_files(args.resources)
    # The web build draws its font cut down (--font), plays no ADPCM copy and shows no icon files.
    def web_data(rel):
        return not (rel.startswith('Icons/') or rel == 'Sounds/music.wav' or rel == 'Fonts/game.ttf')

    def entry(rel):
        return ('/Resources/' + rel, read(os.path.join(args.resources, rel)))

    for rel in args.first:
        if rel not in everything:
            sys.exit(f'make_site: {rel} is not in {args.resources}')
    first = [entry(rel) for rel in args.first] + [('/Resources/Fonts/game.ttf', read(args.font))]
    # The translations' catalogues: the first frames' texts are in the player's language.
    if args.locale:
        first += [('/locale/' + rel, read(os.path.join(args.locale, rel))) for rel in resource_files(args.locale)]
    more = [entry(rel) for rel in everything
            if web_data(rel) and rel not in args.first and not rel.startswith('Sounds/')]
    ogg = [entry(rel) for rel in everything if rel.startswith('Sounds/') and rel.endswith('.ogg')]
    mp3 = []
    for name, _ in ogg:
        clip = os.path.basename(name)[:-len('.ogg')]
        source = os.path.join(args.mp3, clip + '.mp3')
        if not os.path.exists(source):
            sys.exit(f'make_site: no MP3 copy of {clip} in {args.mp3}')
        mp3.append((f'/Resources/Sounds/{clip}.mp3', read(source)))
    packages = {'index.data': first, 'more.data': more, 'sounds-ogg.data': ogg, 'sounds-mp3.data': mp3}
    for name, files in packages.items():
        write_package(os.path.join(args.site, name), files)
    return list(packages)


def compress(site, files):
    for name in files:
        if not name.endswith(COMPRESSED):
            continue
        path = os.path.join(site, name)
        size = os.path.getsize(path)
        for ext, command in (('.br', ['brotli', '-q', '11', '-f', '-o', path + '.br', path]),
                             ('.gz', ['gzip', '-9', '-n', '-k', '-f', path])):
            subprocess.run(command, check=True)
            if os.path.getsize(path + ext) > size * (1 - LEAST_SAVING):
                os.remove(path + ext)


def main():
    p = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    for option in ('--site', '--resources', '--font', '--mp3', '--page', '--worker', '--manifest'):
        p.add_argument(option, required=True)
    p.add_argument('--first', nargs='+', required=True)
    p.add_argument('--copy', nargs='*', default=[])
    p.add_argument('--locale', help='the compiled translations (<code>/LC_MESSAGES/lodestar.mo), into the first package')
    p.add_argument('--screenshots', help='folder of pictures of the game, put on the site for its metadata')
    args = p.parse_args()
    site = args.site

    packages = make_packages(args)
    for size in ICON_SIZES:
        shutil.copyfile(os.path.join(args.resources, 'Icons', f'lodestar-{size}.png'),
                        os.path.join(site, f'lodestar-{size}.png'))
    # The icon as drawn, for the loading screen and the browser's tab: smaller than any picture of it.
    shutil.copyfile(os.path.join(args.resources, 'Sprites', 'app_icon.svg'), os.path.join(site, 'lodestar.svg'))
    shutil.copyfile(args.manifest, os.path.join(site, 'manifest.webmanifest'))
    copied = []
    for path in args.copy:
        name = os.path.basename(path) + ('' if path.endswith('.txt') else '.txt')
        shutil.copyfile(path, os.path.join(site, name))
        copied.append(name)

    if args.screenshots:
        shots = os.path.join(site, 'screenshots')
        os.makedirs(shots, exist_ok=True)
        for name in sorted(os.listdir(args.screenshots)):
            if name.endswith('.png'):
                shutil.copyfile(os.path.join(args.screenshots, name), os.path.join(shots, name))

    game = ['index.js', 'index.wasm']
    sizes = {name: os.path.getsize(os.path.join(site, name)) for name in game + packages}
    with open(args.page, encoding='utf-8') as f:
        page = f.read()
    marker = '/*LODESTAR_SITE*/{}'
    if marker not in page:
        sys.exit(f'make_site: {args.page} has no {marker}')
    page = page.replace(marker, json.dumps({'sizes': sizes}, sort_keys=True))
    with open(os.path.join(site, 'index.html'), 'w', encoding='utf-8') as f:
        f.write(page)

    # Every file the worker keeps but the sound packages, which it takes as the page chose.
    kept = ['index.html'] + game + [n for n in packages if not n.startswith('sounds-')] + \
        ['manifest.webmanifest', 'lodestar.svg'] + [f'lodestar-{s}.png' for s in ICON_SIZES] + copied
    digest = hashlib.sha256()
    for name in kept + [n for n in packages if n.startswith('sounds-')]:
        digest.update(name.encode() + b'\0' + read(os.path.join(site, name)))
    with open(args.worker, encoding='utf-8') as f:
        worker = f.read()
    worker = worker.replace('/*LODESTAR_VERSION*/', digest.hexdigest()[:16])
    worker = worker.replace('/*LODESTAR_FILES*/[]', json.dumps(kept))
    with open(os.path.join(site, 'sw.js'), 'w', encoding='utf-8') as f:
        f.write(worker)

    compress(site, kept + packages + ['sw.js'])


if __name__ == '__main__':
    main()
