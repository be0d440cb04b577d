#!/usr/bin/env python3
"""Writes drawing_first.script and drawing_second.script: a fresh install draws, saves and quits;
a second start loads the drawing, undoes twice and redoes once.

Screen positions come from the drawing scene's layout (tools/drawing/make_scene.py: the 1280 x 800
frame centred on the screen, the home and close buttons in the upper corners), so a change of layout
there shows up here. With --check, only tells whether the committed scripts are what this writes.
With --size WxH --out DIR it writes both scripts for another screen size instead (for looking at
the scene at other aspects; those are not committed).
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIRST = os.path.join(HERE, 'drawing_first.script')
SECOND = os.path.join(HERE, 'drawing_second.script')

# The path: 12 points, adjacent and not, one revisited (C3 after A3 ... ), ending on D4.
PATH = ['A1', 'B2', 'C1', 'D2', 'E1', 'E3', 'C3', 'A3', 'A5', 'C4', 'E5', 'D4']

# Where things sit in the scene's 1280 x 800 frame (centre origin, y up).
GRID_CENTRE = (-95 + 14, -20 - 22)
PITCH = 116
TOOLS = {'new': (-535, -75 + 235), 'save': (-535, -75 + 95), 'load': (-535, -75 - 45), 'export': (-535, -75 - 185)}
LIST = {'undo': (455 - 72, -20 + 290), 'redo': (455 + 72, -20 + 290)}
PANEL_ACTION = (0, -250)
POPUP_OK_WITH_CANCEL, POPUP_CANCEL, POPUP_OK_ALONE = (-160, -186), (160, -186), (0, -186)
# Aspect ratios of the canvas scaler's table and how much each matches the height.
MATCH = [(4 / 3, 0.0), (16 / 10, 0.5), (16 / 9, 1.0), (2, 1.0)]
MENU_OK, MENU_DRAWING = (0, -165), (240, -30)


class Screen:
    def __init__(self, w, h):
        self.w, self.h = w, h
        m = min(MATCH, key=lambda r: abs(r[0] - w / h))[1]
        self.s = 2 ** ((1 - m) * math.log2(w / 1280) + m * math.log2(h / 800))
        # The main menu's scaler matches width and height half and half on every screen.
        self.menu_s = 2 ** (0.5 * math.log2(w / 1280) + 0.5 * math.log2(h / 800))

    def pixel(self, x, y):
        # The layout is worked out bottom-left, y up; scripts take the screenshots' frame, y down.
        return (round(x), self.h - round(y))

    def frame(self, p):
        return self.pixel(self.w / 2 + self.s * p[0], self.h / 2 + self.s * p[1])

    def menu(self, p):
        return self.pixel(self.w / 2 + self.menu_s * p[0], self.h / 2 + self.menu_s * p[1])

    def top_left(self, d=70):
        return self.pixel(self.s * d, self.h - self.s * d)

    def point(self, name):
        x, y = ord(name[0]) - ord('A'), ord(name[1]) - ord('1')
        return self.frame((GRID_CENTRE[0] + (x - 2) * PITCH, GRID_CENTRE[1] + (2 - y) * PITCH))


def tap(at, comment=None):
    out = ['# ' + comment] if comment else []
    return out + ['press %d %d' % at, 'release %d %d' % at]


def first(sc):
    out = ['# A fresh install draws a path of 12 points and saves it (written by make_drawing_script.py).',
           'wait 1']
    out += tap(sc.menu(MENU_OK), "the main menu's one-time popup")
    out += ['wait 0.3'] + tap(sc.menu(MENU_DRAWING), 'the drawing card opens the board') + ['wait 1',
                                                                                          'screenshot board-empty.png']
    for i, name in enumerate(PATH):
        if i == len(PATH) - 1:
            out += ['wait 0.3', 'screenshot board-11.png']
        out += tap(sc.point(name), name) + ['wait 0.2']
    out += ['wait 0.3', 'screenshot board-12.png']
    out += tap(sc.top_left(), 'home with moves on the board asks first') + ['wait 0.3', 'screenshot popup-home.png']
    out += tap(sc.frame(POPUP_CANCEL), 'cancel keeps the board') + ['wait 0.3']
    out += tap(sc.frame(TOOLS['save']), 'the save panel chooses the first empty slot') + ['wait 0.3',
                                                                                          'screenshot save-panel.png']
    out += tap(sc.frame(PANEL_ACTION), 'save into slot 1') + ['wait 0.3', 'screenshot board-saved.png', 'quit']
    return out


def second(sc):
    out = ['# A second start loads the drawing, undoes twice and redoes once (written by make_drawing_script.py).',
           'wait 1', 'screenshot menu-second.png']
    out += tap(sc.menu(MENU_DRAWING), 'no popup this time: straight to the drawing card') + ['wait 1']
    out += tap(sc.frame(TOOLS['load']), 'the load panel chooses the stored drawing') + ['wait 0.3',
                                                                                        'screenshot load-panel.png']
    out += tap(sc.frame(PANEL_ACTION), 'the board is empty, so it loads at once') + ['wait 0.3',
                                                                                     'screenshot board-loaded.png']
    out += tap(sc.frame(LIST['undo']), 'undo') + ['wait 0.1'] + tap(sc.frame(LIST['undo']), 'undo') + ['wait 0.1']
    out += tap(sc.frame(LIST['redo']), 'redo') + ['wait 0.3', 'screenshot board-undo-redo.png']
    out += tap(sc.frame(TOOLS['export']), 'the export question shows the card') + ['wait 0.3',
                                                                                    'screenshot popup-export.png']
    out += ['# the back key closes the popup', 'back', 'wait 0.3', 'screenshot board-back.png']
    out += tap(sc.top_left(), 'home asks first') + ['wait 0.3']
    out += tap(sc.frame(POPUP_OK_WITH_CANCEL), 'OK leaves for the main menu') + ['wait 1', 'screenshot menu-back.png',
                                                                               'quit']
    return out


def text(lines):
    return '\n'.join(lines) + '\n'


def main():
    args = sys.argv[1:]
    if '--size' in args:
        w, h = (int(v) for v in args[args.index('--size') + 1].split('x'))
        out = args[args.index('--out') + 1]
        sc = Screen(w, h)
        open(os.path.join(out, 'drawing_first.script'), 'w').write(text(first(sc)))
        open(os.path.join(out, 'drawing_second.script'), 'w').write(text(second(sc)))
        return 0
    sc = Screen(1280, 800)
    wanted = {FIRST: text(first(sc)), SECOND: text(second(sc))}
    if '--check' in args:
        stale = [p for p, t in wanted.items()
                 if not os.path.exists(p) or open(p, encoding='utf-8').read() != t]
        for p in stale:
            print('%s is not what make_drawing_script.py writes; run it again' % os.path.basename(p))
        return 1 if stale else 0
    for p, t in wanted.items():
        open(p, 'w', encoding='utf-8').write(t)
    return 0


if __name__ == '__main__':
    sys.exit(main())
