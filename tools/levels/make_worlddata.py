#!/usr/bin/env python3
"""Writes Resources/WorldData: the progress every new player starts with, one record per level.

    python3 tools/levels/make_worlddata.py [OUT_FILE]

Level L is played from the level file WNN: W its world 1-3, NN its number 01-99 within the
world (level 1 is "101", level 100 is "201", level 297 is "399"). Only level 1 starts unlocked;
no level has stars or a best score yet. The text is the saved form of a level list, exactly as
the game writes it, so the game can store it unchanged as a new player's progress.
Other tools (the level generator) can import `level_file_name`, `default_records` and `write`.
"""
import os
import sys
from xml.sax.saxutils import escape

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "Resources", "WorldData")

WORLDS = 3
LEVELS_PER_WORLD = 99
LEVELS = WORLDS * LEVELS_PER_WORLD


def level_file_name(level):
    world, within = (level - 1) // LEVELS_PER_WORLD + 1, (level - 1) % LEVELS_PER_WORLD + 1
    return f"{world}{within:02d}"


def default_records():
    """(Level, Name, UnLocked, Stars, HightScore) for levels 1 to 297."""
    return [(level, level_file_name(level), level == 1, 0, 0) for level in range(1, LEVELS + 1)]


def text(records):
    lines = ['<?xml version="1.0" encoding="utf-16"?>',
             '<SettingsSerializer xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
             'xmlns:xsd="http://www.w3.org/2001/XMLSchema">',
             "  <Maps>"]
    for level, name, unlocked, stars, best in records:
        lines += ["    <Player>",
                  f"      <Level>{level}</Level>",
                  f"      <Name>{escape(name)}</Name>",
                  f"      <UnLocked>{'true' if unlocked else 'false'}</UnLocked>",
                  f"      <Stars>{stars}</Stars>",
                  f"      <HightScore>{best}</HightScore>",
                  "    </Player>"]
    lines += ["  </Maps>", "  <key>DATA</key>", "</SettingsSerializer>"]
    return "\n".join(lines)   # no line break after the root, as the game writes it


def write(path, records):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text(records))


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else OUT
    write(path, default_records())
    print(f"{LEVELS} level records written to {path}")


if __name__ == "__main__":
    main()
