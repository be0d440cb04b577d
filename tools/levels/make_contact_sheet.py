#!/usr/bin/env python3
"""Writes docs/tangram-levels.png: every level as it starts and finished, from headless screenshots.

  python3 tools/levels/make_contact_sheet.py BUILD_DIR     (BUILD_DIR holds orvale-play)

For each level the app runs headless at 1280 x 800 on an install whose stored progress unlocks that
level (and whose tutorials are done). The run opens the level from the map's middle card, takes a
screenshot, puts every piece on its niche with the rough hands of the end-to-end playthrough
(tests/e2e/make_rough_script.py) and takes another once the finished shape has faded in. The sheet
shows five levels a row, each as its start beside its finished shape, with the level's number.
Python 3, standard library only.
"""
import os, sqlite3, struct, subprocess, sys, tempfile, zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'e2e'))
import make_rough_script  # noqa: E402

LEVELS = 30
SHOT = (1280, 800)
CELL = (176, 110)   # each screenshot on the sheet
COLUMNS = 5         # levels a row
PAD, LABEL = 8, 18
APPLICATION_ID, USER_VERSION = 1330796115, 1


def seed_store(path, level):
    """A settings store as the app writes it, with `level` unlocked and the tutorials seen."""
    db = sqlite3.connect(path)
    db.executescript('CREATE TABLE settings (key BLOB NOT NULL PRIMARY KEY, type INTEGER NOT NULL, value) '
                     'WITHOUT ROWID; PRAGMA application_id = %d; PRAGMA user_version = %d;'
                     % (APPLICATION_ID, USER_VERSION))
    for key, value in (('TangramMapController.lastUnlockedIndex', level - 1), ('TangramTutorial', 1),
                       ('TangramSendController.tutorialShownOnce', 1)):
        db.execute('INSERT INTO settings (key, type, value) VALUES (?, 0, ?)', (key.encode(), value))
    db.commit()
    db.close()


def script(level):
    """The rough playthrough of one level, cut after the last snap, with the two screenshots."""
    lines = make_rough_script.build(SHOT, 1.0, (level,)).split('\n')
    out = []
    for i, line in enumerate(lines):
        if line.startswith('# Tan1 '):
            out.append('screenshot start.png')
        if line.startswith('screenshot ') and line.endswith('celebration.png'):
            out += ['wait 1.2', 'screenshot finished.png', 'quit']
            break
        out.append(line)
    return '\n'.join(out) + '\n'


def read_png(path):
    """An 8-bit RGB or RGBA PNG as rows of (r, g, b) tuples."""
    with open(path, 'rb') as f:
        data = f.read()
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and colour in (2, 6), (path, depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def shrink(path):
    """The screenshot scaled down to CELL by averaging boxes of pixels."""
    width, height, channels, rows = read_png(path)
    cw, ch = CELL
    out = []
    for j in range(ch):
        y0, y1 = j * height // ch, (j + 1) * height // ch
        line = []
        for i in range(cw):
            x0, x1 = i * width // cw, (i + 1) * width // cw
            acc = [0, 0, 0]
            for y in range(y0, y1, 2):
                row = rows[y]
                for x in range(x0, x1, 2):
                    k = x * channels
                    acc[0] += row[k]
                    acc[1] += row[k + 1]
                    acc[2] += row[k + 2]
            n = len(range(y0, y1, 2)) * len(range(x0, x1, 2))
            line.append(tuple(v // n for v in acc))
        out.append(line)
    return out


# Digits five pixels high, three wide, for the level numbers.
DIGITS = ['111101101101111', '010110010010111', '111001111100111', '111001111001111', '101101111001001',
          '111100111001111', '111100111101111', '111001001001001', '111101111101111', '111101111001111']


def write_png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b''.join(b'\0' + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    build = os.path.abspath(sys.argv[1])
    binary = next((p for p in (os.path.join(build, 'orvale-play'), os.path.join(build, 'app', 'orvale-play'))
                   if os.path.exists(p)), None)
    if not binary:
        sys.exit('no orvale-play in %s' % build)
    rows = (LEVELS + COLUMNS - 1) // COLUMNS
    cw, ch = CELL
    block_w, block_h = 2 * cw + 3 * PAD, ch + LABEL + PAD
    width, height = COLUMNS * block_w + PAD, rows * block_h + PAD
    sheet = [[(61, 64, 91)] * width for _ in range(height)]
    for level in range(1, LEVELS + 1):
        with tempfile.TemporaryDirectory() as work:
            os.makedirs(os.path.join(work, 'data'))
            seed_store(os.path.join(work, 'data', 'settings.sqlite3'), level)
            with open(os.path.join(work, 'run.script'), 'w') as f:
                f.write(script(level))
            subprocess.run([binary, '--headless', '--scene', 'Tangram', '--size', '%dx%d' % SHOT, '--data-dir', 'data',
                            '--script', 'run.script'], cwd=work, check=True, stderr=subprocess.DEVNULL,
                           env=dict(os.environ, LANG='C', LC_ALL=''))
            shots = [shrink(os.path.join(work, name)) for name in ('start.png', 'finished.png')]
        bx, by = PAD + (level - 1) % COLUMNS * block_w, PAD + (level - 1) // COLUMNS * block_h
        for k, shot in enumerate(shots):
            ox = bx + PAD + k * (cw + PAD)
            for j, line in enumerate(shot):
                sheet[by + LABEL + j][ox:ox + cw] = line
        for d, digit in enumerate('%d' % level):
            for p, bit in enumerate(DIGITS[int(digit)]):
                if bit == '1':
                    for yy in range(3):
                        for xx in range(3):
                            sheet[by + 2 + (p // 3) * 3 + yy][bx + PAD + d * 12 + (p % 3) * 3 + xx] = (255, 255, 255)
        print('level %d' % level)
    out = os.path.join(ROOT, 'docs', 'tangram-levels.png')
    write_png(out, sheet)
    print('wrote %s (%d KB)' % (os.path.relpath(out, ROOT), os.path.getsize(out) // 1024))


if __name__ == '__main__':
    main()
