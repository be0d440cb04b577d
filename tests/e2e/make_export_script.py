#!/usr/bin/env python3
"""Writes drawing_export.script: a fresh install opens the drawing board from the main menu, draws a path
of eight points, and exports it: the export question shows the card, the storage permission is asked
for and granted, and the done notice follows at the focus gain. The test reads the JPEG from the
gallery folder.

Screen positions come from make_drawing_script.py (the drawing scene's layout). With --check, only
tells whether the committed script is what this writes.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_drawing_script import MENU_DRAWING, MENU_OK, POPUP_OK_ALONE, POPUP_OK_WITH_CANCEL, TOOLS, Screen, tap  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, 'drawing_export.script')

# Eight points: a closed-looking zig-zag over the whole grid, every column used.
PATH = ['A1', 'C2', 'E1', 'D3', 'E5', 'C4', 'A5', 'B3']


def export(sc):
    out = ['# Draw eight points and export them into the gallery (written by make_export_script.py).',
           'permission ask', 'wait 1']
    out += tap(sc.menu(MENU_OK), "the main menu's one-time popup")
    out += ['wait 0.3'] + tap(sc.menu(MENU_DRAWING), 'the drawing card opens the board') + ['wait 1']
    for name in PATH:
        out += tap(sc.point(name), name) + ['wait 0.2']
    out += ['wait 0.3', 'screenshot export-board.png']
    out += tap(sc.frame(TOOLS['export']), 'the export question shows the card') + ['wait 0.3',
                                                                                    'screenshot export-question.png']
    out += tap(sc.frame(POPUP_OK_WITH_CANCEL), 'OK: the picture waits for the permission') + ['wait 0.3']
    out += ['permission grant', 'wait 0.3', 'screenshot export-done.png']
    out += tap(sc.frame(POPUP_OK_ALONE), 'OK closes the notice') + ['wait 0.3', 'quit']
    return out


def main():
    text = '\n'.join(export(Screen(1280, 800))) + '\n'
    if '--check' in sys.argv[1:]:
        if not os.path.exists(SCRIPT) or open(SCRIPT, encoding='utf-8').read() != text:
            print('drawing_export.script is not what make_export_script.py writes; run it again')
            return 1
        return 0
    open(SCRIPT, 'w', encoding='utf-8').write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
