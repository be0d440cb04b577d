#!/usr/bin/env python3
"""Writes tangram_journey.script: a fresh install's first tangram level, from the start scene;
and scripts/demo.script, the same start with the level sent, which `make run` plays headless.

The moves that solve level 1 are taken from tangram_level01.script (written by
make_tangram_script.py from the level's template), so both stay in step. With --check, only
tells whether the committed script is what this would write.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, 'tangram_level01.script')
TARGET = os.path.join(HERE, 'tangram_journey.script')
DEMO = os.path.join(HERE, '..', '..', 'scripts', 'demo.script')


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
        'press 640 565',
        'release 640 565',
        'wait 0.3',
        '# the Tangram card opens the tangram scene on its level map',
        'press 400 430',
        'release 400 430',
        'wait 1',
        'screenshot map-start.png',
        'press 640 390',
        'release 640 390',
        'wait 1',
        'screenshot tutorial-hand.png',
    ]
    out += solve_moves()
    out += [
        '# the popup comes 3 seconds after the last snap; decline sending',
        'wait 3.5',
        'press 770 510',
        'release 770 510',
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


def send_moves():
    """Level 1's script from the end of the solve: the popup accepted, the send tutorial closed,
    the disc flicked up."""
    lines = open(SOURCE, encoding='utf-8').read().splitlines()
    start = next(i for i, l in enumerate(lines) if l.startswith('# the fade starts'))
    return [l for l in lines[start:] if not l.startswith('screenshot') and l != 'quit']


def build_demo():
    """The demo `make run` plays without a display: menu, map, level 1 solved, the send."""
    # The journey's opening, with the demo's own picture names: both follow the same cards.
    names = {'menu-first.png': '1-menu.png', 'map-start.png': '2-map.png', 'tutorial-hand.png': '3-level.png'}
    opening = build().splitlines()
    opening = opening[2:opening.index(next(l for l in opening if l.startswith('# Tan1 onto')))]
    out = [
        '# The demo that `make run` plays without a display (written by tests/e2e/make_journey_script.py):',
        '# the main menu, the level map, level 1 solved with the hand tutorial, and the send.',
    ]
    for line in opening:
        if line.startswith('screenshot '):
            line = 'screenshot ' + names[line.split()[1]]
        out.append(line)
    out += solve_moves()
    sends = send_moves()
    # The popup, the send screen and the flight each get a picture.
    shots = {'press 510 510': '4-solved.png', 'press 640 595': '5-send.png'}
    for line in sends:
        if line in shots:
            out.append('screenshot ' + shots[line])
        out.append(line)
    out += ['screenshot 6-flying.png', 'wait 2', 'screenshot 7-after.png', 'quit']
    return '\n'.join(out) + '\n'


def write_or_check(target, text):
    name = os.path.basename(target)
    if '--check' in sys.argv:
        current = open(target, encoding='utf-8').read() if os.path.exists(target) else ''
        if current != text:
            print(name + ' is not what make_journey_script.py writes; run it again')
            return 1
        return 0
    open(target, 'w', encoding='utf-8').write(text)
    return 0


def main():
    failed = write_or_check(TARGET, build())
    failed |= write_or_check(DEMO, build_demo())
    return failed


if __name__ == '__main__':
    sys.exit(main())
