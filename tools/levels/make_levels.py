#!/usr/bin/env python3
"""Writes the tangram levels from the figure data: one level template per figure, the pieces' and
slots' pictures and each level's finished shape.

  python3 tools/levels/make_levels.py          rewrites the files below
  python3 tools/levels/make_levels.py --check  exits 1 when a file below differs from what it would write

Reads   tests/tangram/figures/figures.json and more_figures.json (exact piece placements)
Writes  assets/Resources/Levels/LevelNN.json          level templates
        assets/sprites/tangram/pieces/*.svg            piece, slot and filled-slot pictures
        assets/sprites/tangram/shapes/levelNN.svg      finished shapes (send screen, end of a level)

A level's frame is its root rectangle, which covers the play screen (1280 x 800 canvas units) with
its origin in the middle, x right, y up. Figure units are scaled so the figure fits 430 units; the
figure sits in the middle, the loose pieces stand in two columns left and right of it, turned.
Pieces only turn, never flip: a figure with the mirrored parallelogram gets a mirrored piece (its
own id) and a niche for it.
"""
import json, math, os, random, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from scene_parts import holds  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
FIGURES = os.path.join(ROOT, 'tests', 'tangram', 'figures')
OUT_LEVELS = os.path.join(ROOT, 'assets', 'Resources', 'Levels')
OUT_PIECES = os.path.join(ROOT, 'assets', 'sprites', 'tangram', 'pieces')
OUT_SHAPES = os.path.join(ROOT, 'assets', 'sprites', 'tangram', 'shapes')
OUT_GUIDES = os.path.join(ROOT, 'assets', 'sprites', 'tangram', 'guides')

# Easy to harder: the convex figures first, then the well-known ones. The same run of figures comes
# in three steps, each harder to read: levels 1-10 draw every piece's place inside the outline,
# 11-20 show only the figure's outer outline, 21-30 its silhouette alone.
# Levels 1-10 keep their figures and order, so an earlier install's progress opens the same levels;
# the figures of each later step are ordered by their difficulty (see `difficulty`).
FIRST_STEP = ['square', 'rectangle', 'triangle', 'arrow', 'house', 'fish', 'boat', 'cat', 'rabbit', 'swan']
SECOND_STEP = ['letter_t', 'seven', 'digit_one', 'key', 'stairs', 'boot', 'table', 'kite', 'rocket', 'tree']
THIRD_STEP = ['mushroom', 'cat_face', 'crown', 'umbrella', 'duck', 'dog', 'train', 'sailboat', 'turtle', 'bird']
STEP_LEVELS = 10      # levels per step
STEPS = ['places', 'outline', 'silhouette']

# Piece ids: a piece fits every niche of its id. The mirrored parallelogram cannot be turned into
# the plain one, so it is a kind of its own.
IDS = {'large': 1, 'medium': 2, 'small': 3, 'square': 4, 'parallelogram': 5, 'parallelogram_mirrored': 6}
SYMMETRY = {'large': 360, 'medium': 360, 'small': 360, 'square': 90, 'parallelogram': 180,
            'parallelogram_mirrored': 180}
# One bright colour per piece, the two large and the two small triangles told apart as well.
COLOURS = [('red', '#EF476F', '#B52E52'), ('blue', '#3A86FF', '#2462C4'), ('green', '#06D6A0', '#04A078'),
           ('yellow', '#FFD23F', '#D9A800'), ('purple', '#9B5DE5', '#7138B8'), ('orange', '#FF8C42', '#D0651E'),
           ('teal', '#00BBF9', '#0089B8')]
# The finished shape: one colour per level, with a dark outline.
SHAPE_COLOURS = ['#FF8C42', '#3A86FF', '#06D6A0', '#EF476F', '#9B5DE5', '#00BBF9', '#FFB703', '#F15BB5',
                 '#8AC926', '#FF595E']
OUTLINE = '#3D405B'
FIT = 430.0           # the figure's larger side, in canvas units, at most
MAX_UNIT = 64.0       # canvas units per figure unit, at most
FIGURE_CENTRE = (0.0, -10.0)
PAD = 0.08            # figure units around a picture, so its outline is not cut
# Where the loose pieces stand (canvas units from the middle), by the piece's place in the figure's list:
# large, large, medium, small, small, square, parallelogram.
SCATTER = [(-470, 165), (470, 175), (-470, -185), (-300, 0), (300, -110), (300, 40), (470, -200)]
# A tap on the selected piece turns it clockwise to the next mark this many degrees apart; every
# niche stands on a mark, so taps alone bring any piece to its niche's exact turn.
TAP_TURN = 45
# How far each loose piece is turned from its niche (degrees), per step; shifted per level so no two
# levels start alike, and never near a turn that already fits (each is 20 or more away from every
# multiple of the symmetry). The first step turns pieces a little, the second freely, the third
# anywhere round.
# A step's turns grow level by level from its first to its last size; each piece adds its own small
# offset and the signs alternate.
TURN_SIZES = [(22, 44), (50, 125), (128, 172)]
TURN_OFFSETS = [0, 4, -4, 2, -2, 6, -6]


def start_turn(index, piece, symmetry, others=()):
    """The turn a loose piece starts at from its niche: never within 20 degrees of a turn that fits
    its niche, nor of one that fits another niche of its kind (`others`: those niches' turns from
    its own)."""
    step = min(index // STEP_LEVELS, len(TURN_SIZES) - 1)
    lo, hi = TURN_SIZES[step]
    size = lo + (hi - lo) * (index % STEP_LEVELS) / (STEP_LEVELS - 1) + TURN_OFFSETS[piece]
    sign = 1 if (piece + index) % 2 == 0 else -1
    while True:
        offs = [(sign * size - other) % symmetry for other in (0,) + tuple(others)]
        if all(min(off, symmetry - off) >= 20 for off in offs):
            return sign * size
        size += 5
# The play area the loose pieces must stay inside (canvas units from the middle): the 1280 x 800
# layout as a 1220-unit-wide portrait screen shows it, no taller than 700 units (a 1280 x 720
# canvas), less a margin; the back button's corner (top left) and the figure's box stay clear.
AREA = (-600, -348, 600, 348)
BACK_CORNER = (-500, 262)
GAP = 14
# A piece within the snap tolerance (32 units per axis) of a free niche of its kind, at that niche's
# turn, snaps there, also while it is still being turned beside another niche. The middles of two
# niches of one kind lie at least 32 + 14 units apart along x or y, so a piece held within 14 units
# per axis of its own niche (the rough hands of the end-to-end runs and of the contact sheet) is out
# of its twin's reach. (A child's piece that snaps onto its twin's niche still looks right: the twin
# then takes the other.) Checked from the second step on: the first keeps its figures, so an earlier
# install's progress opens the same levels, and the house's two small niches lie closer.
TWIN_APART = 46.0
CROWDED = []


def dumps(v, ind=0):
    """JSON with records indented and lists of plain values on one line."""
    pad = ' ' * (ind + 1)
    if isinstance(v, dict):
        return '{\n' + ',\n'.join(pad + json.dumps(k) + ': ' + dumps(x, ind + 1) for k, x in v.items()) + '\n' + ' ' * ind + '}'
    if isinstance(v, list) and any(isinstance(x, (dict, list)) for x in v) and not all(
            isinstance(x, list) and not any(isinstance(y, (dict, list)) for y in x) for x in v):
        return '[\n' + ',\n'.join(pad + dumps(x, ind + 1) for x in v) + '\n' + ' ' * ind + ']'
    return json.dumps(v, ensure_ascii=False, separators=(', ', ': '))


def check_turns():
    # A loose piece must not start on a turn that already fits its niche (the tolerance is 20,
    # strictly less counts).
    for index in range(3 * STEP_LEVELS):
        for piece in range(7):
            for symmetry in (90, 180, 360):
                turn = start_turn(index, piece, symmetry)
                off = turn % symmetry
                assert min(off, symmetry - off) >= 20, (index, piece, turn, symmetry)


def canonical(kinds, kind, mirrored):
    k = kinds[kind]
    return k['canonicalMirrored'] if mirrored else k['canonical']


def centroid(pts):
    return (sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts))


def radius(pts):
    c = centroid(pts)
    return max(math.hypot(p[0] - c[0], p[1] - c[1]) for p in pts) + PAD


def fmt(v):
    v = round(v, 3)
    return ('%d' % v) if v == int(v) else ('%.3f' % v).rstrip('0')


def svg_polygon_doc(pts, size_px, fill, stroke, stroke_w, dash=None, extra=''):
    """A square picture of one shape, centred on its centroid (y up in `pts`, down in SVG)."""
    c = centroid(pts)
    R = radius(pts)
    path = ' '.join('%s,%s' % (fmt(x - c[0]), fmt(c[1] - y)) for x, y in pts)
    dash_attr = ' stroke-dasharray="%s"' % dash if dash else ''
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s %s %s %s">\n'
            '  <polygon points="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"%s/>\n%s'
            '</svg>\n' % (size_px, size_px, fmt(-R), fmt(-R), fmt(2 * R), fmt(2 * R), path, fill, stroke,
                          fmt(stroke_w), dash_attr, extra))


CHECK = '--check' in sys.argv[1:]
MEASURES = []
STALE = []


def write(path, text):
    if CHECK:
        if not holds(path, text):
            STALE.append(os.path.relpath(path, ROOT))
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(text)


def piece_art(kinds):
    """The pictures of every piece kind: coloured pieces, dashed slots and filled slots."""
    shapes = {'large': canonical(kinds, 'large', False), 'medium': canonical(kinds, 'medium', False),
              'small': canonical(kinds, 'small', False), 'square': canonical(kinds, 'square', False),
              'parallelogram': canonical(kinds, 'parallelogram', False),
              'parallelogram_mirrored': canonical(kinds, 'parallelogram', True)}
    # Which colour each piece of the figure list wears (large, large, medium, small, small, square, parallelogram).
    for (name, fill, dark), kind in zip(COLOURS, ['large', 'large', 'medium', 'small', 'small', 'square', None]):
        if kind:
            write(os.path.join(OUT_PIECES, '%s_%s.svg' % (kind, name)),
                  svg_polygon_doc(shapes[kind], 256, fill, dark, 0.07))
    name, fill, dark = COLOURS[6]
    for kind in ('parallelogram', 'parallelogram_mirrored'):
        write(os.path.join(OUT_PIECES, '%s_%s.svg' % (kind, name)), svg_polygon_doc(shapes[kind], 256, fill, dark, 0.07))
    for kind, pts in shapes.items():
        write(os.path.join(OUT_PIECES, 'slot_%s.svg' % kind),
              svg_polygon_doc(pts, 256, '#FFFFFF', OUTLINE, 0.05, dash='0.16 0.1', extra='') .replace(
                  'fill="#FFFFFF"', 'fill="#FFFFFF" fill-opacity="0.55"'))
        write(os.path.join(OUT_PIECES, 'filled_%s.svg' % kind), svg_polygon_doc(pts, 256, '#FFF6D5', '#FFFFFF', 0.09))
    return shapes


def piece_sprite(kind, slot):
    if kind.startswith('parallelogram'):
        return 'sprites/tangram/pieces/%s_teal.svg' % kind
    return 'sprites/tangram/pieces/%s_%s.svg' % (kind, COLOURS[slot][0])


def rect(anchor_min=(0.5, 0.5), anchor_max=(0.5, 0.5), pos=(0, 0), size=(0, 0)):
    return {'type': 'Engine.UIRect', 'fields': {
        'anchorMin': list(anchor_min), 'anchorMax': list(anchor_max), 'pivot': [0.5, 0.5],
        'anchoredPosition': [round(pos[0], 3), round(pos[1], 3)], 'sizeDelta': [round(size[0], 3), round(size[1], 3)]}}


STRETCH = dict(anchor_min=(0, 0), anchor_max=(1, 1))


def norm(a):
    a %= 360
    return a + 0.0


def outline_length(fig):
    """How much of each piece's edge lies on the figure's outline (figure units): an edge's length
    less what other pieces' edges cover of it."""
    polys = [p['vertices'] for p in fig['pieces']]
    out = []
    for i, poly in enumerate(polys):
        free = 0.0
        for a, b in zip(poly, poly[1:] + poly[:1]):
            dx, dy = b[0] - a[0], b[1] - a[1]
            n = math.hypot(dx, dy)
            ux, uy = dx / n, dy / n
            covered = []
            for j, other in enumerate(polys):
                if j == i:
                    continue
                for c, d in zip(other, other[1:] + other[:1]):
                    # collinear with this edge: both ends on its line
                    if all(abs((q[0] - a[0]) * uy - (q[1] - a[1]) * ux) < 1e-6 for q in (c, d)):
                        t = sorted(((q[0] - a[0]) * ux + (q[1] - a[1]) * uy) for q in (c, d))
                        lo, hi = max(t[0], 0.0), min(t[1], n)
                        if hi - lo > 1e-6:
                            covered.append((lo, hi))
            covered.sort()
            length, end = 0.0, 0.0
            for lo, hi in covered:
                lo = max(lo, end)
                if hi > lo:
                    length += hi - lo
                    end = hi
            free += n - length
        out.append(free)
    return out


def difficulty(index, fig):
    """How hard a level is to read and solve, from its figure and its start: 10 for each step of
    hidden lines (0 every place drawn, 10 outline, 20 silhouette); where the inner lines are hidden,
    1 for each piece that lies against no straight outline edge (nothing shows where it goes) and
    the share of the pieces' edge length that runs inside the figure (the seams a child has to
    find); and how far the level turns its pieces (its turn size before a piece is turned further
    away from a look-alike niche; a quarter turn counts 1)."""
    step = min(index // STEP_LEVELS, len(STEPS) - 1)
    hidden = figure_measure(fig) if step > 0 else 0
    lo, hi = TURN_SIZES[step]
    turn = (lo + (hi - lo) * (index % STEP_LEVELS) / (STEP_LEVELS - 1)) / 90
    return round(10 * step + hidden + turn, 3)


def figure_measure(fig):
    """The figure's part of the difficulty: pieces inside it and the share of seams."""
    on_outline = outline_length(fig)
    total = sum(sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(p['vertices'], p['vertices'][1:] + p['vertices'][:1]))
                for p in fig['pieces'])
    return sum(1 for x in on_outline if x < 1e-6) + 1 - sum(on_outline) / total


def turned(points, degrees):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return [(x * c - y * s, x * s + y * c) for x, y in points]


def separated(a, b, gap):
    """True when two convex polygons lie at least `gap` apart along one of their edge normals."""
    for poly in (a, b):
        for i in range(len(poly)):
            (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
            nx, ny = y2 - y1, x1 - x2
            n = math.hypot(nx, ny)
            nx, ny = nx / n, ny / n
            pa = [x * nx + y * ny for x, y in a]
            pb = [x * nx + y * ny for x, y in b]
            if min(pb) - max(pa) >= gap or min(pa) - max(pb) >= gap:
                return True
    return False


def fits_area(poly, figure_box):
    x0, y0, x1, y1 = AREA
    if any(x < x0 or x > x1 or y < y0 or y > y1 for x, y in poly):
        return False
    if any(x < BACK_CORNER[0] and y > BACK_CORNER[1] for x, y in poly):
        return False
    fx0, fy0, fx1, fy1 = figure_box
    box = [(fx0, fy0), (fx1, fy0), (fx1, fy1), (fx0, fy1)]
    return separated(poly, box, GAP)


def scatter(index, outlines, figure_box):
    """Start places for the loose pieces: the first level (its tutorial hand walks from the first
    column) keeps the two columns; every other level draws places at random (seeded by the level, so
    every run writes the same) until no piece overlaps another, the figure or the back button's
    corner and all lie inside the play area."""
    if index == 0:
        return [SCATTER[i] for i in range(len(outlines))]
    rnd = random.Random(1000 + index)
    order = sorted(range(len(outlines)), key=lambda i: -max(math.hypot(x, y) for x, y in outlines[i]))
    for _ in range(2000):
        places, placed = {}, []
        for i in order:
            for _ in range(400):
                side = rnd.choice((-1, 1))
                at = (side * rnd.uniform(figure_box[2] + 20, AREA[2]), rnd.uniform(AREA[1], AREA[3]))
                poly = [(at[0] + x, at[1] + y) for x, y in outlines[i]]
                if fits_area(poly, figure_box) and all(separated(poly, q, GAP) for q in placed):
                    places[i] = (round(at[0]), round(at[1]))
                    placed.append([(places[i][0] + x, places[i][1] + y) for x, y in outlines[i]])
                    break
            else:
                break
        if len(places) == len(outlines):
            return [places[i] for i in range(len(outlines))]
    raise RuntimeError('no start places found for level %d' % (index + 1))


def guide(number, fig, step):
    """The outline of levels 11-20 (the outer edge only, no inner lines) and the silhouette of 21-30
    (the figure filled in one dark tone): every piece stroked thick, then filled with a thin stroke
    of the fill's own colour, which hides the seams."""
    w, h = fig['size']
    scale = 175.0 / max(w, h)
    width, height = (w + 2 * PAD) * scale, (h + 2 * PAD) * scale
    fill = '#FFFFFF' if step == 'outline' else '#5C607D'
    opacity = '0.55' if step == 'outline' else '1'
    polys = [' '.join('%s,%s' % (fmt(x), fmt(h - y)) for x, y in p['vertices']) for p in fig['pieces']]
    body = ''.join('  <polygon points="%s" fill="%s" stroke="%s" stroke-width="0.1" stroke-linejoin="round"/>\n'
                   % (pts, OUTLINE, OUTLINE) for pts in polys)
    body += ''.join('  <polygon points="%s" fill="%s" stroke="%s" stroke-width="0.03" stroke-linejoin="round"/>\n'
                    % (pts, fill, fill) for pts in polys)
    write(os.path.join(OUT_GUIDES, 'level%02d.svg' % number),
          '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s %s %s %s">\n'
          '  <g opacity="%s">\n%s  </g>\n</svg>\n'
          % (round(width), round(height), fmt(-PAD), fmt(-PAD), fmt(w + 2 * PAD), fmt(h + 2 * PAD), opacity, body))


def level(index, fig, kinds):
    number = index + 1
    step = STEPS[index // STEP_LEVELS] if index // STEP_LEVELS < len(STEPS) else STEPS[-1]
    name = 'Level%02d' % number
    w, h = fig['size']
    unit = min(MAX_UNIT, math.floor(FIT / max(w, h)))
    fx, fy = FIGURE_CENTRE

    def place(p):
        return (fx + (p[0] - w / 2) * unit, fy + (p[1] - h / 2) * unit)

    # The loose pieces' outlines as they start (turned), to find places for them.
    starts, outlines = [], []
    for i, p in enumerate(fig['pieces']):
        pts = canonical(kinds, p['kind'], p['mirrored'])
        c = centroid(pts)
        kind = 'parallelogram_mirrored' if p['kind'] == 'parallelogram' and p['mirrored'] else p['kind']
        others = [q['rotation'] - p['rotation'] for j, q in enumerate(fig['pieces'])
                  if j != i and q['kind'] == p['kind'] and q['mirrored'] == p['mirrored']]
        start = norm(p['rotation'] + start_turn(index, i, SYMMETRY[kind], others))
        starts.append(start)
        outlines.append(turned([((x - c[0]) * unit, (y - c[1]) * unit) for x, y in pts], start))
    lo, hi = place((0, 0)), place((w, h))
    places = scatter(index, outlines, (lo[0], lo[1], hi[0], hi[1]))
    MEASURES.append((number, fig['name'], step, difficulty(index, fig)))
    for i, p in enumerate(fig['pieces']):
        for j, q in enumerate(fig['pieces'][:i]):
            if index >= STEP_LEVELS and p['kind'] == q['kind'] and p['mirrored'] == q['mirrored']:
                apart = max(abs(p['position'][0] - q['position'][0]), abs(p['position'][1] - q['position'][1])) * unit
                if apart < TWIN_APART:
                    CROWDED.append('level %d (%s): niches %d and %d of one kind lie %.1f units apart'
                                   % (number, fig['name'], j + 1, i + 1, apart))

    niches, tans = [], []
    for i, p in enumerate(fig['pieces']):
        kind = 'parallelogram_mirrored' if p['kind'] == 'parallelogram' and p['mirrored'] else p['kind']
        pts = canonical(kinds, p['kind'], p['mirrored'])
        side = 2 * radius(pts) * unit
        at = place(p['position'])
        angle = p['rotation']
        assert angle % TAP_TURN == 0, (fig['name'], i, angle)  # taps reach every niche's turn
        piece_id = IDS[kind]
        niche_name = 'Niche%d' % (i + 1)
        niches.append({
            'name': niche_name,
            'transform': {'rotation': [0, 0, angle]},
            'components': [
                rect(pos=at, size=(side, side)),
                # Only the first step draws each piece's place; later ones keep the slot (it still
                # takes the piece) but show the figure's outline or silhouette instead.
                {'type': 'Engine.UIImage', 'fields': dict(
                    {'sprite': 'sprites/tangram/pieces/slot_%s.svg' % kind, 'raycastTarget': False},
                    **({} if step == 'places' else {'color': '#FFFFFF00'}))},
                {'type': 'TanNiche', 'fields': {'pieceId': piece_id,
                                                'image': '%s/Niches/%s/Filled#Engine.UIImage' % (name, niche_name)}}],
            'children': [{'name': 'Filled', 'active': False, 'components': [
                rect(**STRETCH),
                {'type': 'Engine.UIImage', 'fields': {'sprite': 'sprites/tangram/pieces/filled_%s.svg' % kind,
                                                      'raycastTarget': False}}]}]})
        c = centroid(pts)
        collider = [[round((x - c[0]) * unit, 3), round((y - c[1]) * unit, 3)] for x, y in pts]
        start = starts[i]
        sx, sy = places[i]
        tans.append({
            'name': 'Tan%d' % (i + 1),
            'transform': {'rotation': [0, 0, start]},
            'components': [
                rect(pos=(sx, sy), size=(side, side)),
                # The gesture layer picks pieces by their colliders; the image takes no UI raycasts,
                # so a button under a piece still gets its press.
                {'type': 'Engine.UIImage', 'fields': {'sprite': piece_sprite(kind, i), 'raycastTarget': False}},
                {'type': 'Engine.ColliderPolygon', 'fields': {'points': collider}},
                {'type': 'Engine.Selectable', 'fields': {
                    'tapTurnDegrees': TAP_TURN, 'turnSymmetry': SYMMETRY[kind],
                    'onSelected': [{'target': '%s#TangramLevelController' % name, 'operation': 'OnTanSelected'}],
                    'onDeselected': [{'target': '%s#TangramLevelController' % name, 'operation': 'OnTanDeselected'}],
                    'onDropped': [{'target': '%s#TangramLevelController' % name, 'operation': 'OnTanDropped'}],
                    'onLockedPress': [{'target': '%s#TangramLevelController' % name,
                                       'operation': 'OnTanLockedPress'}]}},
                {'type': 'Wiggle', 'fields': {'amplitude': 10, 'duration': 0.45, 'swings': 3}},
                {'type': 'Tan', 'fields': {'pieceId': piece_id, 'rotationalSymmetry': SYMMETRY[kind]}},
                {'type': 'Tweens.TweenPosition', 'enabled': False,
                 'fields': {'duration': 0.25, 'method': 2, 'ignoreTimeScale': False}},
                {'type': 'Tweens.TweenRotation', 'enabled': False,
                 'fields': {'duration': 0.25, 'method': 2, 'ignoreTimeScale': False}},
                {'type': 'Tweens.TweenAlpha', 'enabled': False,
                 'fields': {'from': 0.55, 'to': 1, 'duration': 0.35, 'ignoreTimeScale': False}}]})

    shape_w, shape_h = (w + 2 * PAD) * unit, (h + 2 * PAD) * unit
    outline = {'name': 'Outline', 'components': [
        rect(pos=FIGURE_CENTRE, size=(shape_w, shape_h)),
        {'type': 'Engine.UIImage', 'fields': {'sprite': 'sprites/tangram/shapes/level%02d.svg' % number,
                                              'color': '#FFFFFF00', 'raycastTarget': False}},
        {'type': 'Tweens.TweenAlpha', 'enabled': False,
         'fields': {'from': 0, 'to': 1, 'duration': 0.8, 'delay': 0.2, 'ignoreTimeScale': False}}]}
    children = [
        {'name': 'Niches', 'components': [rect(**STRETCH)], 'children': niches},
        outline,
        {'name': 'Tans', 'components': [rect(**STRETCH)], 'children': tans}]
    if step != 'places':
        guide(number, fig, step)
        children.insert(0, {'name': 'Guide', 'components': [
            rect(pos=FIGURE_CENTRE, size=(shape_w, shape_h)),
            {'type': 'Engine.UIImage', 'fields': {'sprite': 'sprites/tangram/guides/level%02d.svg' % number,
                                                  'raycastTarget': False}}]})
    root = {'object': {
        'name': name,
        'components': [
            rect(**STRETCH),
            {'type': 'TangramLevelController', 'enabled': False, 'fields': {
                'tansObject': '%s/Tans' % name, 'nichesObject': '%s/Niches' % name, 'piecesObject': '%s/Tans' % name,
                'endLineTweenAlpha': '%s/Outline#Tweens.TweenAlpha' % name,
                'Signal': 'sounds/signals/level%02d.wav' % number,
                'Sprite': 'sprites/tangram/shapes/level%02d.svg' % number}}],
        'children': children}}
    if index == 0:
        tutorial(root['object'], name)
    write(os.path.join(OUT_LEVELS, name + '.json'), dumps(root) + '\n')
    shape(number, fig, kinds, SHAPE_COLOURS[index % len(SHAPE_COLOURS)])


HAND_SIZE = 160
# The fingertip in the hand pictures (sprites/tutorial/hand_*.svg, 160 units square, y down).
FINGERTIP = (52, 26)


def tutorial(root, name):
    """The first level's hand: it shows the first piece being picked up, turned and dragged into the
    first niche while the other pieces stay locked. It lies over the pieces in their frame, so the
    hand's position is a piece's position, and its pivot is the fingertip."""
    pieces = next(c for c in root['children'] if c['name'] == 'Tans')['children']
    # The hand reads the piece's position as it is enabled, before the first layout places the
    # rectangles, so the piece and the hand carry their places in their transforms as well (a
    # centre-anchored rectangle in a stretched parent sits at its anchored position).
    at = pieces[0]['components'][0]['fields']['anchoredPosition']
    pieces[0]['transform']['position'] = [at[0], at[1], 0]
    hand = {'name': 'Hand', 'transform': {'position': [at[0], at[1], 0]}, 'components': [
        {'type': 'Engine.UIRect', 'fields': {
            'anchorMin': [0.5, 0.5], 'anchorMax': [0.5, 0.5],
            'pivot': [round(FINGERTIP[0] / HAND_SIZE, 4), round(1 - FINGERTIP[1] / HAND_SIZE, 4)],
            'anchoredPosition': at,
            'sizeDelta': [HAND_SIZE, HAND_SIZE]}},
        {'type': 'Engine.UIImage', 'fields': {'sprite': 'sprites/tutorial/hand_open.svg', 'raycastTarget': False}},
        {'type': 'Engine.Animator', 'fields': {'controller': 'anim/TutorialHand.json'}},
        {'type': 'Tweens.TweenPosition', 'enabled': False, 'fields': {'duration': 0.5, 'method': 2}}]}
    root['children'].append({'name': 'Tutorial', 'active': False, 'components': [rect(**STRETCH)],
                             'children': [hand]})
    root['components'].append({'type': 'TangramTutorial', 'fields': {
        'level': '%s#TangramLevelController' % name,
        'tutorialRoot': '%s/Tutorial' % name,
        'animator': '%s/Tutorial/Hand#Engine.Animator' % name,
        'tween': '%s/Tutorial/Hand#Tweens.TweenPosition' % name,
        'selectable': '%s/Tans/Tan1#Engine.Selectable' % name,
        'tan': '%s/Tans/Tan1#Tan' % name,
        'niche': '%s/Niches/Niche1#TanNiche' % name,
        'otherSelectables': ['%s/Tans/%s#Engine.Selectable' % (name, t['name']) for t in pieces[1:]]}})


def shape(number, fig, kinds, colour):
    """The finished figure in one colour with a dark outline: every piece stroked thick first, then
    filled over with a thin stroke of its own colour that hides the seams."""
    w, h = fig['size']
    scale = 175.0 / max(w, h)
    width, height = (w + 2 * PAD) * scale, (h + 2 * PAD) * scale
    polys = [' '.join('%s,%s' % (fmt(x), fmt(h - y)) for x, y in p['vertices']) for p in fig['pieces']]
    body = ''.join('  <polygon points="%s" fill="%s" stroke="%s" stroke-width="0.16" stroke-linejoin="round"/>\n'
                   % (pts, OUTLINE, OUTLINE) for pts in polys)
    body += ''.join('  <polygon points="%s" fill="%s" stroke="%s" stroke-width="0.03" stroke-linejoin="round"/>\n'
                    % (pts, colour, colour) for pts in polys)
    write(os.path.join(OUT_SHAPES, 'level%02d.svg' % number),
          '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s %s %s %s">\n%s</svg>\n'
          % (round(width), round(height), fmt(-PAD), fmt(-PAD), fmt(w + 2 * PAD), fmt(h + 2 * PAD), body))


def main():
    figures, kinds = {}, None
    for file in ('figures.json', 'more_figures.json'):
        with open(os.path.join(FIGURES, file)) as f:
            doc = json.load(f)
        kinds = kinds or doc['pieceKinds']
        for fig in doc['figures']:
            figures[fig['name']] = fig
    check_turns()
    piece_art(kinds)
    order = FIRST_STEP + sum((sorted(step, key=lambda n: figure_measure(figures[n])) for step in (SECOND_STEP, THIRD_STEP)), [])
    for i, name in enumerate(order):
        level(i, figures[name], kinds)
    rows = ['| level | figure | shown | difficulty |', '|---|---|---|---|']
    rows += ['| %d | %s | %s | %.3f |' % (n, name.replace('_', ' '), step, m) for n, name, step, m in MEASURES]
    write(os.path.join(ROOT, 'docs', 'tangram-levels.md'),
          '# Tangram levels\n\nWritten by `tools/levels/make_levels.py` (do not edit): each level\'s figure, '
          'what the play screen shows of it\n(every piece\'s place, the outer outline, the silhouette) and its '
          'difficulty, which rises level by level.\nThe contact sheet `tangram-levels.png` shows every level '
          'as it starts and finished.\n\n' + '\n'.join(rows) + '\n')
    falls = [(a, b) for a, b in zip(MEASURES, MEASURES[1:]) if b[3] <= a[3]]
    for a, b in falls:
        print('difficulty falls from level %d (%.3f) to level %d (%.3f)' % (a[0], a[3], b[0], b[3]))
    for line in CROWDED:
        print(line)
    if falls or CROWDED:
        sys.exit(1)
    if CHECK:
        for path in STALE:
            print('out of date: %s' % path)
        print('%d passed, %d failed' % (0 if STALE else 1, 1 if STALE else 0))
        sys.exit(1 if STALE else 0)
    print('wrote %d levels' % len(MEASURES))


if __name__ == '__main__':
    main()
