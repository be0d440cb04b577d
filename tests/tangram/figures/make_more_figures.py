#!/usr/bin/env python3
"""Builds more_figures.json: figures of our own beside the nine in figures.json, in the same format.

Each design lists the seven pieces as exact polygons (numbers a + b*sqrt(2), a and b rational), in the
frame of figures.json: x right, y up, angles counter-clockwise in degrees. verify_figures.py checks the
output the same way it checks figures.json.
Usage: python3 make_more_figures.py   (writes more_figures.json next to this file)
"""
import json, os
from fractions import Fraction as F


class Q2:
    """a + b*sqrt(2), a and b rational."""
    __slots__ = ('a', 'b')
    def __init__(s, a=0, b=0): s.a = F(a); s.b = F(b)
    @staticmethod
    def c(x): return x if isinstance(x, Q2) else Q2(x)
    def __add__(s, o): o = Q2.c(o); return Q2(s.a + o.a, s.b + o.b)
    __radd__ = __add__
    def __sub__(s, o): o = Q2.c(o); return Q2(s.a - o.a, s.b - o.b)
    def __rsub__(s, o): return Q2.c(o) - s
    def __neg__(s): return Q2(-s.a, -s.b)
    def __mul__(s, o): o = Q2.c(o); return Q2(s.a*o.a + 2*s.b*o.b, s.a*o.b + s.b*o.a)
    __rmul__ = __mul__
    def __truediv__(s, o):
        o = Q2.c(o); n = o.a*o.a - 2*o.b*o.b
        return s * Q2(o.a/n, -o.b/n)
    def sign(s):
        a, b = s.a, s.b
        if a >= 0 and b >= 0: return 0 if a == 0 and b == 0 else 1
        if a <= 0 and b <= 0: return -1
        if a > 0: return 1 if a*a > 2*b*b else -1
        return 1 if 2*b*b > a*a else -1
    def __eq__(s, o): o = Q2.c(o); return s.a == o.a and s.b == o.b
    def __hash__(s): return hash((s.a, s.b))
    def __float__(s): return float(s.a) + float(s.b) * 2 ** 0.5


r = Q2(0, 1)
H = Q2(0, F(1, 2))
def P(x, y): return (Q2.c(x), Q2.c(y))
def rot(p, k):
    c, s = [(1, 0), (H, H), (0, 1), (-H, H), (-1, 0), (-H, -H), (0, -1), (H, -H)][k % 8]
    c, s = Q2.c(c), Q2.c(s)
    return (c*p[0] - s*p[1], s*p[0] + c*p[1])

CANON = {
    'large':         [P(0, 0), P(2*r, 0), P(0, 2*r)],
    'medium':        [P(0, 0), P(2, 0), P(0, 2)],
    'small':         [P(0, 0), P(r, 0), P(0, r)],
    'square':        [P(0, 0), P(r, 0), P(r, r), P(0, r)],
    'parallelogram': [P(0, 0), P(2, 0), P(1, 1), P(-1, 1)],
}
CANON_MIRRORED = [P(0, 0), P(2, 0), P(3, 1), P(1, 1)]
SYMMETRY = {'large': 360, 'medium': 360, 'small': 360, 'square': 90, 'parallelogram': 180}
AREA = {'large': 4, 'medium': 2, 'small': 1, 'square': 2, 'parallelogram': 2}
COUNT = {'large': 2, 'medium': 1, 'small': 2, 'square': 1, 'parallelogram': 1}

def centroid(poly):
    return (sum((p[0] for p in poly), Q2()) / len(poly), sum((p[1] for p in poly), Q2()) / len(poly))
def area2(poly):
    n = len(poly)
    return sum((poly[i][0]*poly[(i+1) % n][1] - poly[(i+1) % n][0]*poly[i][1] for i in range(n)), Q2())
def ccw(poly): return list(poly) if area2(poly).sign() > 0 else list(reversed(poly))

def identify(poly):
    """kind, mirrored, rotation (multiple of 45 in [0, symmetry)), centroid, vertices in canonical order."""
    poly = ccw(poly)
    for kind, cv0 in CANON.items():
        for mirrored in ([False, True] if kind == 'parallelogram' else [False]):
            cv = CANON_MIRRORED if mirrored else cv0
            if len(cv) != len(poly): continue
            c0 = centroid(cv); c1 = centroid(poly)
            for k in range(8):
                if k * 45 >= SYMMETRY[kind]: break
                placed = [(c1[0] + q[0], c1[1] + q[1]) for q in (rot((v[0]-c0[0], v[1]-c0[1]), k) for v in cv)]
                for sh in range(len(poly)):
                    if poly[sh:] + poly[:sh] == placed:
                        return {'kind': kind, 'mirrored': mirrored, 'rotation': k * 45, 'position': c1,
                                'vertices': placed}
    raise ValueError('polygon is not a tangram piece: %r' % [(float(x), float(y)) for x, y in poly])

# ---------------------------------------------------------------- designs
# An arrow pointing up: the head is the two large triangles, the shaft a square, a small triangle,
# the parallelogram and the other small triangle stacked in a column as wide as the square, the
# fletching the medium triangle pointing down.
h = r / 2
ARROW = [
    [P(-2*r, 0), P(0, 0), P(0, 2*r)], [P(0, 0), P(2*r, 0), P(0, 2*r)],     # head
    [P(-h, -r), P(h, -r), P(h, 0), P(-h, 0)],                              # shaft: square
    [P(h, -r), P(-h, -r), P(h, -2*r)],                                     # shaft: small triangle
    [P(h, -3*r), P(h, -2*r), P(-h, -r), P(-h, -2*r)],                      # shaft: parallelogram
    [P(-h, -2*r), P(h, -3*r), P(-h, -3*r)],                                # shaft: small triangle
    [P(-r, -3*r), P(r, -3*r), P(0, -4*r)],                                 # fletching: medium
]

# Figures drawn on a grid of cells as wide as the square piece (the square is one cell, a small
# triangle half a cell, a large triangle half of a 2 x 2 block), the pieces listed with their
# corners in cells; G scales cells to the figures' units (a cell is sqrt(2) wide). Each picture
# shows the figure: # a full cell, 1-4 a half cell whose right angle is at the bottom left, bottom
# right, top right, top left.
G = r
def C(x, y): return P(F(x) * G, F(y) * G)

GRID = [
    # rocket
    #    21 
    #    ## 
    #    ## 
    #   2##1
    ('rocket', [
        [C('1', '1'), C('3', '3'), C('1', '3')],
        [C('2', '4'), C('1', '3'), C('3', '3')],
        [C('2', '2'), C('0', '0'), C('2', '0')],
        [C('2', '1'), C('3', '1'), C('3', '2'), C('2', '2')],
        [C('3', '3'), C('2', '2'), C('3', '2')],
        [C('3', '0'), C('2', '1'), C('2', '0')],
        [C('2', '1'), C('3', '0'), C('4', '0'), C('3', '1')],
    ]),
    # letter_t
    #   ####
    #    ## 
    #    ## 
    ('letter_t', [
        [C('0', '2'), C('1', '2'), C('1', '3'), C('0', '3')],
        [C('1', '1'), C('3', '3'), C('1', '3')],
        [C('1', '0'), C('2', '1'), C('2', '2'), C('1', '1')],
        [C('2', '1'), C('3', '2'), C('2', '2')],
        [C('3', '3'), C('2', '2'), C('4', '2')],
        [C('3', '3'), C('4', '2'), C('4', '3')],
        [C('3', '2'), C('1', '0'), C('3', '0')],
    ]),
    # tree
    #    21 
    #   2##1
    #    ## 
    #    ## 
    ('tree', [
        [C('2', '4'), C('0', '2'), C('2', '2')],
        [C('4', '2'), C('2', '4'), C('2', '2')],
        [C('2', '1'), C('1', '2'), C('1', '0')],
        [C('1', '2'), C('2', '1'), C('3', '1'), C('2', '2')],
        [C('2', '2'), C('3', '1'), C('3', '2')],
        [C('2', '1'), C('1', '0'), C('2', '0')],
        [C('2', '0'), C('3', '0'), C('3', '1'), C('2', '1')],
    ]),
    # stairs
    #      #
    #     ##
    #    ###
    #   ##  
    ('stairs', [
        [C('0', '0'), C('1', '1'), C('0', '1')],
        [C('1', '1'), C('2', '0'), C('2', '1'), C('1', '2')],
        [C('1', '2'), C('2', '1'), C('2', '2')],
        [C('2', '1'), C('4', '3'), C('2', '3')],
        [C('3', '3'), C('4', '3'), C('4', '4'), C('3', '4')],
        [C('1', '1'), C('0', '0'), C('2', '0')],
        [C('4', '3'), C('2', '1'), C('4', '1')],
    ]),
    # seven
    #   ####
    #    2#4
    #   2#4 
    ('seven', [
        [C('0', '2'), C('1', '2'), C('1', '3'), C('0', '3')],
        [C('1', '2'), C('2', '3'), C('1', '3')],
        [C('2', '3'), C('1', '2'), C('3', '2')],
        [C('2', '3'), C('3', '2'), C('4', '2'), C('3', '3')],
        [C('2', '2'), C('0', '0'), C('2', '0')],
        [C('2', '0'), C('4', '2'), C('2', '2')],
        [C('3', '3'), C('4', '2'), C('4', '3')],
    ]),
    # mushroom
    #   2##1
    #   3##4
    #    ## 
    ('mushroom', [
        [C('0', '2'), C('1', '1'), C('1', '3')],
        [C('1', '2'), C('2', '2'), C('2', '3'), C('1', '3')],
        [C('1', '0'), C('3', '2'), C('1', '2')],
        [C('3', '2'), C('2', '3'), C('2', '2')],
        [C('2', '3'), C('3', '2'), C('4', '2'), C('3', '3')],
        [C('3', '2'), C('1', '0'), C('3', '0')],
        [C('3', '1'), C('4', '2'), C('3', '2')],
    ]),
    # table
    #   ###
    #   ###
    #   # #
    ('table', [
        [C('0', '1'), C('2', '3'), C('0', '3')],
        [C('0', '0'), C('1', '0'), C('1', '1'), C('0', '1')],
        [C('2', '3'), C('0', '1'), C('2', '1')],
        [C('3', '2'), C('2', '3'), C('2', '1')],
        [C('2', '3'), C('3', '2'), C('3', '3')],
        [C('2', '0'), C('3', '1'), C('3', '2'), C('2', '1')],
        [C('3', '1'), C('2', '0'), C('3', '0')],
    ]),
    # kite
    #    21 
    #   2##1
    #   3##4
    #    34 
    ('kite', [
        [C('0', '2'), C('2', '0'), C('2', '2')],
        [C('2', '4'), C('0', '2'), C('2', '2')],
        [C('2', '3'), C('3', '2'), C('3', '3'), C('2', '4')],
        [C('3', '2'), C('2', '3'), C('2', '2')],
        [C('2', '1'), C('3', '1'), C('3', '2'), C('2', '2')],
        [C('4', '2'), C('3', '3'), C('3', '1')],
        [C('2', '0'), C('3', '1'), C('2', '1')],
    ]),
    # cat_face
    #   1  2
    #   ####
    #   3##4
    ('cat_face', [
        [C('2', '1'), C('0', '3'), C('0', '1')],
        [C('0', '1'), C('1', '0'), C('2', '0'), C('1', '1')],
        [C('2', '1'), C('3', '2'), C('1', '2')],
        [C('1', '1'), C('2', '0'), C('2', '1')],
        [C('2', '0'), C('3', '0'), C('3', '1'), C('2', '1')],
        [C('4', '3'), C('2', '1'), C('4', '1')],
        [C('3', '0'), C('4', '1'), C('3', '1')],
    ]),
    # boot
    #   ##  
    #   ##  
    #   ####
    ('boot', [
        [C('0', '1'), C('2', '3'), C('0', '3')],
        [C('0', '0'), C('1', '0'), C('1', '1'), C('0', '1')],
        [C('2', '3'), C('0', '1'), C('2', '1')],
        [C('1', '0'), C('2', '1'), C('1', '1')],
        [C('2', '1'), C('1', '0'), C('3', '0')],
        [C('2', '1'), C('3', '0'), C('4', '0'), C('3', '1')],
        [C('3', '1'), C('4', '0'), C('4', '1')],
    ]),
    # digit_one
    #    2#
    #   2##
    #    ##
    #    ##
    ('digit_one', [
        [C('2', '4'), C('0', '2'), C('2', '2')],
        [C('3', '3'), C('2', '4'), C('2', '2')],
        [C('2', '4'), C('3', '3'), C('3', '4')],
        [C('1', '1'), C('2', '1'), C('2', '2'), C('1', '2')],
        [C('1', '0'), C('2', '1'), C('1', '1')],
        [C('2', '1'), C('3', '2'), C('3', '3'), C('2', '2')],
        [C('3', '2'), C('1', '0'), C('3', '0')],
    ]),
    # key
    #   ##  
    #   ######
    ('key', [
        [C('0', '0'), C('2', '2'), C('0', '2')],
        [C('2', '2'), C('0', '0'), C('2', '0')],
        [C('2', '0'), C('3', '0'), C('3', '1'), C('2', '1')],
        [C('3', '0'), C('4', '1'), C('3', '1')],
        [C('4', '1'), C('3', '0'), C('5', '0')],
        [C('4', '1'), C('5', '0'), C('6', '0'), C('5', '1')],
        [C('5', '1'), C('6', '0'), C('6', '1')],
    ]),
]


# Figures with pieces at 45-degree steps, drawn in the frame of the shared figures: P(x, y) in figure
# units, r = sqrt(2). A large triangle then has its long side 4 and its legs 2r, the medium one legs 2,
# a small one its long side 2 (or legs r turned), the square side r (or a diamond 2 across), the
# parallelogram sides 2 and r. Where a cell grid helps, K(x, y) is the point (x, y) in square-piece
# cells (a cell is r wide), h half a cell. mirror() flips a design left to right, which turns its
# parallelogram into the mirrored one: the silhouette levels ask for it.
def K(x, y): return (Q2.c(x) * G, Q2.c(y) * G)
def mirror(polys): return [[(-x, y) for x, y in poly] for poly in polys]
s = r
hc = F(1, 2)

TURNED = [
    # dog, running to the left: the two large triangles lean into a slanted body, a small triangle
    # under each end is a leg, the square and the medium triangle the head (the triangle's point is
    # the ear, its long side the snout), the parallelogram the tail standing up at the back.
    #        |\          (tail)    /|__   (ear, head, snout)
    #        | |_________________|    \
    #         \ \                     /
    #         /\ \_______________/\  /
    #        /__\                /__\   (legs)
    ('dog', mirror([
        [P(1, 2), P(5, 2), P(3, 4)], [P(3, 4), P(7, 4), P(5, 2)],                          # body
        [P(1, 2), P(1 + s, 2), P(1, 2 - s)], [P(5, 2), P(5 - s, 2), P(5, 2 - s)],          # legs
        [P(6, 4), P(8, 4), P(6, 6)], [P(6 - s, 4), P(6, 4), P(6, 4 + s), P(6 - s, 4 + s)],  # head
        [P(2, 3), P(3, 4), P(3, 6), P(2, 5)],                                              # tail
    ])),
    # turtle walking to the right: the two large triangles are the domed shell, the parallelogram
    # the neck stretched up along its front, the square the head on it, the medium triangle the
    # front leg, a small triangle the hind leg and the other the tail.
    #            /\         <>  (head)
    #           /  \      //    (neck)
    #          /____\____//
    #          |/ |/    \|     (tail, hind leg, front leg)
    ('turtle', [
        [P(0, 1), P(2*s, 1), P(2*s, 1 + 2*s)], [P(2*s, 1), P(4*s, 1), P(2*s, 1 + 2*s)],                 # shell
        [P(4*s, 1), P(3*s, 1 + s), P(4*s, 1 + s), P(5*s, 1)],                                          # neck
        [P(4*s, 1 + s), P(4*s + 1, s), P(4*s + 2, 1 + s), P(4*s + 1, 2 + s)],                          # head
        [P(4*s, 1), P(4*s - 2, 1), P(4*s, -1)],                                                        # front leg
        [P(s, 1), P(2*s, 1), P(2*s, 1 - s)], [P(0, 1), P(s, 1), P(0, 1 - s)],                          # hind leg, tail
    ]),
    # crown, in cells: the large triangles are the two outer points, the square stands on its
    # corner between them as the middle point, and the band below (parallelogram, two small
    # triangles, medium triangle) narrows to its foot.
    #   |\   /\   /|
    #   | \ /  \ / |
    #   |  \\  // |
    #   |__________|
    #    \________/
    ('crown', [
        [K(0, 1), K(2, 1), K(0, 3)], [K(2, 1), K(4, 1), K(4, 3)],                         # outer points
        [K(2, 1), K(2 + H, 1 + H), K(2, 1 + r), K(2 - H, 1 + H)],                         # middle point
        [K(1, 0), K(2, 0), K(1, 1), K(0, 1)], [K(2, 0), K(3, 0), K(2, 1)],                # band
        [K(2, 0), K(2, 1), K(1, 1)], [K(2, 1), K(4, 1), K(3, 0)],
    ]),
    # steam engine going to the right: the large triangles and the medium one are the engine (its
    # front slopes down to the rails), the small triangles the wheels, the square the chimney and
    # the parallelogram the cab leaning back.
    #      __     _
    #     /  /   | |           (cab, chimney)
    #    /__/____|_|________
    #    |                  \
    #    |___________________\
    #       \/        \/       (wheels)
    ('train', [
        [P(0, 3), P(4, 3), P(2, 1)], [P(2, 1), P(6, 1), P(4, 3)], [P(0, 1), P(2, 1), P(0, 3)],   # engine
        [P(0, 1), P(2, 1), P(1, 0)], [P(3, 1), P(5, 1), P(4, 0)],                                # wheels
        [P(0, 3), P(s, 3), P(0, 3 + s), P(-s, 3 + s)],                                           # cab
        [P(F(5, 2), 3), P(F(5, 2) + s, 3), P(F(5, 2) + s, 3 + s), P(F(5, 2), 3 + s)],            # chimney
    ]),
    # duck swimming to the left: the large triangles are the body (tail end up, breast forward),
    # the parallelogram the raised tail, the small triangle on it its tip, the medium triangle the
    # neck, the square the head and the other small triangle the bill.
    #     /\                 ____
    #    /__\___         /  |    \   (head, bill)
    #        \  \      /   |
    #         \  \___ /____|
    #          \            \
    #           \____________\
    ('duck', mirror([
        [P(0, 3), P(4, 3), P(2, 1)], [P(2, 1), P(6, 1), P(4, 3)],                                # body
        [P(4, 3), P(4, 5), P(2, 3)],                                                             # neck
        [P(4, 5 - s), P(4 + s, 5 - s), P(4 + s, 5), P(4, 5)],                                    # head
        [P(4 + s, 5 - s), P(4 + s, 5), P(4 + 2*s, 5 - s)],                                       # bill
        [P(0, 3), P(2, 3), P(1, 4), P(-1, 4)], [P(-1, 4), P(1, 4), P(0, 5)],                     # tail
    ])),
    # sailboat, in cells: the hull (parallelogram, medium triangle, small triangles, square) is wide
    # on the water line and narrow below, the mainsail a large triangle against the mast, the jib
    # the other one standing on its long side, taller.
    #           |\
    #         /||  \
    #       /  ||  /
    #     /____||/
    #   \__________/
    ('sailboat', [
        [K(0, 1), K(1, 0), K(2, 0), K(1, 1)], [K(1, 1), K(3, 1), K(2, 0)], [K(2, 0), K(3, 0), K(3, 1)],
        [K(3, 0), K(4, 0), K(4, 1), K(3, 1)], [K(4, 0), K(5, 1), K(4, 1)],                        # hull
        [K(hc, 1), K(2 + hc, 1), K(2 + hc, 3)],                                                   # mainsail
        [K(2 + hc, 1), K(2 + hc, 1 + 2*r), K(2 + hc + r, 1 + r)],                                 # jib
    ]),
    # bird flying to the left, in cells: the body is the parallelogram between two small triangles,
    # a large triangle is the wing raised behind, the other the wing swept down in front, the square
    # the head and the medium triangle the tail.
    #       |\
    #       |  \
    #     /|####|[]    (tail, body, head)
    #     \|\   |
    #         \ |
    #           \|
    ('bird', mirror([
        [K(1, 1), K(2, 1), K(3, 2), K(2, 2)], [K(1, 1), K(2, 2), K(1, 2)], [K(2, 1), K(3, 1), K(3, 2)],   # body
        [K(1, 2), K(3, 2), K(1, 4)], [K(1, 1), K(3, 1), K(3, -1)],                                        # wings
        [K(3, 1), K(4, 1), K(4, 2), K(3, 2)],                                                             # head
        [K(1, 0), K(1, 2), K(0, 1)],                                                                      # tail
    ])),
    # umbrella, in cells: the large triangles are the canopy, a small triangle at each end its edge
    # bent down, the square the stick and the parallelogram with the medium triangle the handle bent
    # to the side.
    #        /\
    #      /    \
    #    /________\
    #    |/  ||  \|
    #         \\
    #          \\__
    #           \/
    ('umbrella', mirror([
        [K(0, 0), K(2, 0), K(2, 2)], [K(2, 0), K(4, 0), K(2, 2)],                                # canopy
        [K(0, 0), K(1, 0), K(0, -1)], [K(4, 0), K(3, 0), K(4, -1)],                              # its edges
        [K(1 + hc, -1), K(2 + hc, -1), K(2 + hc, 0), K(1 + hc, 0)],                              # stick
        [K(1 + hc, -1), K(2 + hc, -1), K(1 + hc, -2), K(hc, -2)], [K(-hc, -2), K(1 + hc, -2), K(hc, -3)],  # handle
    ])),
]

FIGURES = [('arrow', ARROW)] + GRID + TURNED


# ---------------------------------------------------------------- output
def num(q): return round(float(q), 9) + 0.0
def ex(q): return [str(q.a), str(q.b)]

def build():
    out = []
    for name, polys in FIGURES:
        minx = min((v[0] for p in polys for v in p), key=float)
        miny = min((v[1] for p in polys for v in p), key=float)
        pieces = []
        for poly in polys:
            pc = identify([(v[0] - minx, v[1] - miny) for v in poly])
            pieces.append({
                'kind': pc['kind'], 'rotation': pc['rotation'], 'mirrored': pc['mirrored'],
                'position': [num(pc['position'][0]), num(pc['position'][1])],
                'vertices': [[num(x), num(y)] for x, y in pc['vertices']],
                'exact': {'position': [ex(pc['position'][0]), ex(pc['position'][1])],
                          'vertices': [[ex(x), ex(y)] for x, y in pc['vertices']]},
            })
        order = list(COUNT)
        pieces.sort(key=lambda p: order.index(p['kind']))
        maxx = max(float(v[0]) for p in polys for v in p) - float(minx)
        maxy = max(float(v[1]) for p in polys for v in p) - float(miny)
        out.append({'name': name, 'size': [round(maxx, 9), round(maxy, 9)], 'pieces': pieces})
    doc = {
        'format': 'tangram-figures/1',
        'description': 'Figures of our own, made of the seven tangram pieces cut from a square of side 4. Frame: '
                       'x right, y up, rotation counter-clockwise in degrees. Each figure is moved so that its '
                       'bounding box starts at (0, 0).',
        'placement': 'vertices[i] = position + R(rotation) * (canonical[i] - centroid(canonical)); position is the '
                     'centroid (mean of the vertices). The mirrored parallelogram uses canonicalMirrored.',
        'exact': 'each exact coordinate [a, b] means a + b*sqrt(2), a and b rational numbers written as strings',
        'pieceKinds': {k: {'count': COUNT[k], 'area': AREA[k], 'rotationalSymmetry': SYMMETRY[k],
                           'canonical': [[num(x), num(y)] for x, y in CANON[k]],
                           'canonicalExact': [[ex(x), ex(y)] for x, y in CANON[k]]} for k in CANON},
        'figures': out,
    }
    doc['pieceKinds']['parallelogram']['canonicalMirrored'] = [[num(x), num(y)] for x, y in CANON_MIRRORED]
    doc['pieceKinds']['parallelogram']['canonicalMirroredExact'] = [[ex(x), ex(y)] for x, y in CANON_MIRRORED]
    return doc

def dumps(v, ind=0):
    """JSON with objects indented and arrays on one line."""
    if isinstance(v, dict):
        pad = '  ' * (ind + 1)
        return '{\n' + ',\n'.join(pad + json.dumps(k) + ': ' + dumps(x, ind + 1) for k, x in v.items()) + '\n' + '  ' * ind + '}'
    if isinstance(v, list) and any(isinstance(x, dict) for x in v):
        pad = '  ' * (ind + 1)
        return '[\n' + ',\n'.join(pad + dumps(x, ind + 1) for x in v) + '\n' + '  ' * ind + ']'
    return json.dumps(v, separators=(', ', ': '))

if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    doc = build()
    with open(os.path.join(here, 'more_figures.json'), 'w') as f:
        f.write(dumps(doc) + '\n')
    print('wrote %d figures' % len(doc['figures']))
