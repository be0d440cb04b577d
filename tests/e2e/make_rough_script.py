#!/usr/bin/env python3
"""Writes tangram_rough_landscape.script and tangram_rough_portrait.script: a child's rough
playthrough of levels 1-3 on a fresh install, headless at 1280 x 800 and at 800 x 1280; and
tangram_level30.script: the same rough hands on the last level at 1280 x 800, on an install whose
stored progress already unlocks level 30 (the test writes it), so the run does not play 29 levels
first.

  python3 tests/e2e/make_rough_script.py          rewrites the scripts from the level templates
  python3 tests/e2e/make_rough_script.py --check  exits 1 when a committed script differs

For each piece the run presses its middle, drags it to a point up to 20 px off its niche (14 px or
less per axis) and lets go, then taps it until its turn fits: no twist, no wheel. On level 1 it
first presses a piece the tutorial keeps locked (it wiggles). After the last snap it waits for the
send popup, answers yes, (on the first send) closes the tutorial, flicks the disc, goes back to the
map and opens the next level from the card in the middle. Screenshots: the wiggle, the stars over a
finished shape, "Sent!", the map at the end (level 4 unlocked).
"""
import json, math, os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../tools'))
from scene_parts import holds  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
LEVELS = os.path.join(ROOT, 'assets', 'Resources', 'Levels')
HERE = os.path.dirname(os.path.abspath(__file__))
TAP_STEP = 45       # the pieces' tap turn (tools/levels/make_levels.py)
ROTATION_TOLERANCE = 20
# The screens: name, size in pixels, pixels per canvas unit (the scene's scaler:
# 1280 x 800 is the reference; a 10:16 portrait screen matches a width of 1220 units).
SCREENS = [('landscape', (1280, 800), 1.0), ('portrait', (800, 1280), 800 / 1220)]
# How far off its niche each piece is let go, in screen pixels, by its place in the level.
OFFSETS = [(14, -13), (-12, 14), (13, 12), (-14, -12), (10, -14), (-13, 10), (12, 13)]


def shortest(current, target):
    d = target - current
    r = min(max(d - math.floor(d / 360) * 360, 0), 360)
    return r - 360 if r > 180 else r


def fits(angle, niche, symmetry):
    step = symmetry or 360
    return any(abs(shortest(angle, niche + k * step)) < ROTATION_TOLERANCE for k in range(360 // step))


def tap_target(angle, step, symmetry):
    """The gesture layer's tap: clockwise to the mark before the angle, a quarter step away or more."""
    sym = symmetry or 360
    turn = angle - math.floor((angle - step * 0.25) / step) * step
    same = lambda t: (t % sym) < 0.01 or (t % sym) > sym - 0.01
    while same(turn) and turn < 360:
        turn += step
    return angle if same(turn) else angle - turn


def field(o, kind):
    return next(c['fields'] for c in o['components'] if c['type'] == kind)


def fmt(v):
    return '%g' % round(v, 2)


def build(size, scale, numbers=(1, 2, 3)):
    w, h = size
    centre = (w / 2, h / 2)
    canvas_h = h / scale

    def screen(p):
        return centre[0] + p[0] * scale, centre[1] + p[1] * scale

    def at(x, y):
        # Worked out bottom-left, y up; scripts take the screenshots' frame, y down.
        return '%s %s' % (fmt(x), fmt(h - y))

    card = (centre[0], ((canvas_h - 140) / 2 + 80) * scale)  # the map's middle card
    yes = screen((-130, -110))
    ok = screen((0, -130))
    disc = screen((0, -195))
    prefix = 'rough-%dx%d-' % size
    first, last = numbers[0], numbers[-1]
    if first != 1:
        prefix = 'level%02d-%dx%d-' % ((first,) + size)
    which = 'levels %d-%d' % (first, last) if last != first else 'level %d' % first
    out = ['# A rough playthrough of %s at %dx%d (written by make_rough_script.py).' % (which, size[0], size[1]),
           'wait 0.5', '# the map opens on level %d, its card in the middle' % first,
           'press ' + at(*card), 'release ' + at(*card), 'wait 0.5']
    for number in numbers:
        with open(os.path.join(LEVELS, 'Level%02d.json' % number)) as f:
            root = json.load(f)['object']
        parts = {c['name']: c for c in root['children']}
        niches = [(n, field(n, 'TanNiche')['pieceId']) for n in parts['Niches']['children']]
        tans = parts['Tans']['children']
        out.append('# level %d' % number)
        if number == 1:
            x, y = screen(field(tans[1], 'Engine.UIRect')['anchoredPosition'])
            out += ['# a piece the tutorial keeps locked wiggles', 'press ' + at(x, y), 'wait 0.1',
                    'screenshot %swiggle.png' % prefix, 'release ' + at(x, y), 'wait 0.5']
        free = list(niches)
        for i, tan in enumerate(tans):
            t = field(tan, 'Tan')
            niche = next(n for n in free if n[1] == t['pieceId'])
            free.remove(niche)
            px, py = screen(field(tan, 'Engine.UIRect')['anchoredPosition'])
            nx, ny = screen(field(niche[0], 'Engine.UIRect')['anchoredPosition'])
            dx, dy = OFFSETS[i % len(OFFSETS)]
            tx, ty = nx + dx, ny + dy
            angle = tan['transform']['rotation'][2]
            target = niche[0]['transform']['rotation'][2]
            taps = 0
            while not fits(angle, target, t['rotationalSymmetry']) and taps < 8:
                angle = tap_target(angle, TAP_STEP, t['rotationalSymmetry'])
                taps += 1
            out.append('# %s onto %s, off by (%d, %d) px, then %d taps' % (tan['name'], niche[0]['name'], dx, dy, taps))
            out.append('press ' + at(px, py))
            for s in range(1, 9):
                out.append('move ' + at(px + (tx - px) * s / 8, py + (ty - py) * s / 8))
            out.append('release ' + at(tx, ty))
            for _ in range(taps):
                out += ['wait 0.1', 'press ' + at(tx, ty), 'release ' + at(tx, ty), 'wait 0.15']
        out += ['# the stars burst a second after the last snap', 'wait 1.3']
        if number == first:
            out.append('screenshot %scelebration.png' % prefix)
        out += ['# the popup comes 3 seconds after the last snap: send', 'wait 2.2',
                'press ' + at(*yes), 'release ' + at(*yes), 'wait 0.5']
        if number == 1:
            out += ['# the send tutorial shows on the first opening only', 'press ' + at(*ok),
                    'release ' + at(*ok), 'wait 0.5']
        out += ['# flick the disc up: the last step is 100 pixels', 'press ' + at(*disc),
                'move ' + at(disc[0], disc[1] + 35), 'move ' + at(disc[0], disc[1] + 95),
                'move ' + at(disc[0], disc[1] + 175), 'release ' + at(disc[0], disc[1] + 275), 'wait 0.6']
        if number == first:
            out.append('screenshot %ssent.png' % prefix)
        out += ['wait 0.5', '# back to the map, which walks the robot to the next level', 'back', 'wait 2.5']
        if number < last:
            out += ['press ' + at(*card), 'release ' + at(*card), 'wait 0.5']
    out += ['screenshot %smap-after.png' % prefix, 'quit']
    return '\n'.join(out) + '\n'


def main():
    check = '--check' in sys.argv[1:]
    stale = 0
    runs = [('tangram_rough_%s.script' % name, build(size, scale)) for name, size, scale in SCREENS]
    runs.append(('tangram_level30.script', build((1280, 800), 1.0, (30,))))
    for name, text in runs:
        path = os.path.join(HERE, name)
        if check:
            if not holds(path, text):
                print('out of date: %s' % os.path.relpath(path, ROOT))
                stale += 1
        else:
            with open(path, 'w') as f:
                f.write(text)
    if check:
        print('%d passed, %d failed' % (len(runs) - stale, stale))
        sys.exit(1 if stale else 0)


if __name__ == '__main__':
    main()
