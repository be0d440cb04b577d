#!/usr/bin/env python3
"""Writes tangram_level01.script: a headless run that plays level 1 with pointer events and sends it.

  python3 tests/e2e/make_tangram_script.py          rewrites the script from the level template
  python3 tests/e2e/make_tangram_script.py --check  exits 1 when the committed script differs

The run opens level 1 from the level map, then for each piece: presses its middle, twists it with
a second finger by the short turn to the nearest look-alike of its niche's angle, moves the finger
to the niche in eight steps (the piece snaps on the way in) and lifts it. It waits for the send
popup, answers yes, closes the first-time tutorial and flicks the disc up. Screenshots are taken
mid-play, of the popup and of the send screen, named relative to the working folder.
"""
import json, math, os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../tools'))
from scene_parts import holds  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
LEVEL = os.path.join(ROOT, 'assets', 'Resources', 'Levels', 'Level01.json')
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'tangram_level01.script')
CENTRE = (640, 400)  # the level's origin on a 1280 x 800 screen
HEIGHT = 800


def shortest(current, target):
    d = target - current
    r = min(max(d - math.floor(d / 360) * 360, 0), 360)
    return r - 360 if r > 180 else r


def closest(a, b, symmetry):
    step = symmetry or 360
    best, result = 360, 0
    for k in range(360 // step):
        c = b + k * step
        d = abs(shortest(a, c))
        if d < best:
            best, result = d, c
    return result


def field(o, kind):
    return next(c['fields'] for c in o['components'] if c['type'] == kind)


def at(x, y):
    """A point worked out bottom-left, y up, in the script's frame: the screenshots', y down."""
    return '%g %g' % (round(x, 3), round(HEIGHT - y, 3))


def screen(o):
    x, y = field(o, 'Engine.UIRect')['anchoredPosition']
    return CENTRE[0] + x, CENTRE[1] + y


def build():
    with open(LEVEL) as f:
        root = json.load(f)['object']
    parts = {c['name']: c for c in root['children']}
    niches = [(n, field(n, 'TanNiche')['pieceId']) for n in parts['Niches']['children']]
    lines = ['# Plays level 1 and sends it (written by make_tangram_script.py).', 'wait 0.5',
             '# the level map, scrolled to its start: level 1 is the card in the middle', 'press ' + at(640, 410),
             'release ' + at(640, 410), 'wait 0.5']
    free = list(niches)
    for i, tan in enumerate(parts['Tans']['children']):
        t = field(tan, 'Tan')
        niche = next(n for n in free if n[1] == t['pieceId'])
        free.remove(niche)
        start = tan['transform']['rotation'][2]
        target = niche[0]['transform']['rotation'][2]
        turn = shortest(start, closest(start, target, t['rotationalSymmetry']))
        (px, py), (nx, ny) = screen(tan), screen(niche[0])
        lines.append('# %s onto %s: turn %g' % (tan['name'], niche[0]['name'], round(turn, 3)))
        lines.append('press ' + at(px, py))
        if i == 4:
            lines.append('screenshot play.png')
        lines.append('twist %g' % round(turn, 3))
        for s in range(1, 9):
            lines.append('move ' + at(px + (nx - px) * s / 8, py + (ny - py) * s / 8))
        lines.append('release ' + at(nx, ny))
    lines += ['# the fade starts a second after the last snap, the popup two seconds later', 'wait 3.5',
              'screenshot popup.png', 'press ' + at(510, 290), 'release ' + at(510, 290), 'wait 0.5',
              'screenshot tutorial.png', '# the tutorial shows on the first opening only', 'press ' + at(640, 270),
              'release ' + at(640, 270), 'wait 0.5', 'screenshot send.png',
              '# flick the disc up: the last step is 100 pixels', 'press ' + at(640, 205), 'move ' + at(640, 240),
              'move ' + at(640, 300), 'move ' + at(640, 380), 'release ' + at(640, 480), 'wait 0.2',
              'screenshot flying.png', 'wait 1.5']
    return '\n'.join(lines) + '\n'


def main():
    text = build()
    if '--check' in sys.argv[1:]:
        same = holds(OUT, text)
        print('%d passed, %d failed' % (1 if same else 0, 0 if same else 1))
        sys.exit(0 if same else 1)
    with open(OUT, 'w') as f:
        f.write(text)


if __name__ == '__main__':
    main()
