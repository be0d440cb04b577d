#!/usr/bin/env python3
"""Writes tangram_journey.script: a fresh install's first tangram level, from the start scene.

The moves that solve level 1 are taken from tangram_level01.script (written by
make_tangram_script.py from the level's template), so both stay in step. With --check, only
tells whether the committed script is what this would write.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, 'tangram_level01.script')
TARGET = os.path.join(HERE, 'tangram_journey.script')


def solve_moves():
    lines = open(SOURCE, encoding='utf-8').read().splitlines()
    start = next(i for i, l in enumerate(lines) if l.startswith('# Tan1 onto'))
    end = next(i for i, l in enumerate(lines) if l.startswith('# the fade starts'))
    return [l for l in lines[start:end] if not l.startswith('screenshot')]


def build():
    out = [
        '# A fresh install plays its first tangram (written by make_journey_script.py).',
        '# The start scene picks the language and opens the main menu with its one-time popup.',
        'wait 1',
        'screenshot menu-first.png',
        'press 640 235',
        'release 640 235',
        'wait 0.3',
        '# the Tangram card opens the tangram scene on its level map',
        'press 400 370',
        'release 400 370',
        'wait 1',
        'screenshot map-start.png',
        'press 640 410',
        'release 640 410',
        'wait 1',
        'screenshot tutorial-hand.png',
    ]
    out += solve_moves()
    out += [
        '# the popup comes 3 seconds after the last snap; decline sending',
        'wait 3.5',
        'press 770 290',
        'release 770 290',
        'wait 0.4',
        'screenshot walk.png',
        'wait 4',
        'screenshot map-after.png',
        '# the back key leaves the map for the main menu',
        'back',
        'wait 1.5',
        'screenshot menu-back.png',
        'quit',
    ]
    return '\n'.join(out) + '\n'


def main():
    text = build()
    if '--check' in sys.argv:
        current = open(TARGET, encoding='utf-8').read() if os.path.exists(TARGET) else ''
        if current != text:
            print('tangram_journey.script is not what make_journey_script.py writes; run it again')
            return 1
        return 0
    open(TARGET, 'w', encoding='utf-8').write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
