#!/usr/bin/env python3
"""Writes the drawing scene and what it clones and shows:

  assets/scenes/Drawing.json                        the scene
  assets/Resources/Prefabs/Drawing/MoveLabel{A..E}  move-list labels, one per column
  assets/Resources/Prefabs/Drawing/CardLabel{A..E}  card-list labels, one per column
  assets/sprites/drawing/export_preview.png         the export question's fallback picture
  assets/renderTextures/DrawingCard.rendertexture   the screenshot camera's 1280 x 720 target

  python3 tools/drawing/make_scene.py          rewrites them
  python3 tools/drawing/make_scene.py --check  exits 1 when a committed file differs

Canvas children, in hierarchy (and draw) order:
  Background
  Board       the board (the controller's drawGrid): home button, the tool buttons on the left, the
              5 x 5 grid card with its column (A-E) and row (1-5) labels, the main line and the
              effect line over the points, undo and redo above the move list with its scroll buttons
  SavePanel   16 slot buttons (25 markers, a preview line and a highlight each), Save, close
  LoadPanel   the same with Load; slots of stored drawings become pressable when it opens
  Popup       dim, panel, title, message, the export preview, OK and cancel (centred as a row)
The export card is its own canvas ("ExportCard"), bound to the screenshot camera ("ShotCamera", whose
target is the 1280 x 720 render texture below): a card with the drawing's preview over 25 markers and
the card list that only that camera sees. The exporter renders it into the picture; the export
question's preview shows the camera's picture live (the PNG stays as the image's plain texture).

The board is laid out in a 1280 x 800 frame centred on the screen; the canvas scaler keeps at least
1280 x 800 canvas units on every screen from 4:3 to 2:1, and the home and close buttons sit in the
screen's upper corners. Grid points are 100 x 100 with a pitch of 116; row "1" is the top row.
"""
import csv, json, os, struct, sys, zlib
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from scene_parts import FONT, INK, holds, button, canvas_scaler, call, dumps, image, label, obj, rect, stretch  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
SCENE = os.path.join(ROOT, 'assets', 'scenes', 'Drawing.json')
PREFABS = os.path.join(ROOT, 'assets', 'Resources', 'Prefabs', 'Drawing')
PREVIEW_PNG = os.path.join(ROOT, 'assets', 'sprites', 'drawing', 'export_preview.png')
CARD_TEXTURE = 'renderTextures/DrawingCard.rendertexture'
CARD_TEXTURE_FILE = os.path.join(ROOT, 'assets', *CARD_TEXTURE.split('/'))
CARD_SIZE = (1280, 720)
# Written over the start of every exported JPEG: SOI, the JFIF APP0 segment (16 bytes) declaring
# 300 x 300 dots per inch, no thumbnail; the encoder's own first 20 bytes are the same with 0 dpi.
HEADER_300_DPI = [0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01,
                  0x01, 0x01, 0x2C, 0x01, 0x2C, 0x00, 0x00]

ACCENT = '#E07A5F'
GREEN = '#81B29A'
LINE = '#118AB2'
SOFT = '#B9BCCF'
X_NAMES = 'ABCDE'
Y_NAMES = '12345'
# One colour per column, shared by the grid's column letters and the list labels.
COLUMN_COLORS = ['#E07A5F', '#F2A541', '#5FA883', '#118AB2', '#9B72CF']
SLOTS = 16

PITCH = 116
POINT = 100

C = 'Canvas'
BOARD = C + '/Board'
FRAME = BOARD + '/Frame'
GRID = FRAME + '/GridCard/Grid'
LIST = FRAME + '/ListCard'
TOOLS = FRAME + '/Tools'
POPUP = C + '/Popup'
CONTROLLER = 'Drawing#DrawController'
CARD = 'ExportCard/Card'


def plain_label(text, size, color=INK):
    return [{'type': 'Engine.TextLabel', 'fields': {'text': text, 'fontSize': size, 'color': color, 'alignment': 4,
                                                    'raycastTarget': False, 'verticalOverflow': 1, 'font': FONT}}]


def tap():
    return call('Sounds/Tap#AudioClipPlayer', 'Play')


def polyline(color, thickness, positions=None):
    return {'type': 'Engine.UIPolyline', 'fields': {'color': color, 'lineThickness': thickness, 'lineJoin': 1,
                                                    'lineCap': 1, 'raycastTarget': False,
                                                    'points': [{'positions': positions or []}]}}


def icon_button(name, sprite, pos, on_click, caption=None, anchor=(0.5, 0.5), interactable=True, extra=(),
                caption_width=136):
    children = []
    if caption:
        # The Arabic font's lines are tall: the box leaves room for them at full size.
        children.append(obj('Caption', [rect(pos=(0, -70), size=(caption_width, 60))] + label(caption, 26, INK)))
    return obj(name, [rect(pos=pos, size=(96, 96), amin=anchor), image(sprite, raycast=True),
                      button(on_click + [tap()], interactable=interactable)] + list(extra), children)


def text_button(name, key, pos, size, color, on_click, pressed='#6C9A83'):
    # The label's box is a little lower than the button: one Arabic line fits at full size, two Latin
    # lines do not, so a Latin label keeps to one line (and shrinks if it must) instead of wrapping
    # onto the button's edge.
    return obj(name, [rect(pos=pos, size=size), image('sprites/ui/button.svg', color, raycast=True, sliced=True),
                      button(on_click + [tap()], pressed=pressed)],
               [obj('Label', [rect(size=(-40, -10), amin=(0, 0), amax=(1, 1))] + label(key, 40, '#FFFFFF'))])


# ---- the board ---------------------------------------------------------------------------------

def point_position(x, y):
    return ((x - 2) * PITCH, (2 - y) * PITCH)


def grid():
    points = []
    for y in range(5):
        for x in range(5):
            name = X_NAMES[x] + Y_NAMES[y]
            me = '%s/%s#Engine.UIButton' % (GRID, name)
            points.append(obj(name, [
                rect(pos=point_position(x, y), size=(POINT, POINT)), image('sprites/drawing/point.svg', raycast=True),
                # The newest point is the one that cannot be pressed again: it shows in the line's colour.
                button([call(CONTROLLER, 'OnDrawButtonPressed', me), tap()], pressed='#CFE8F1', disabled=LINE)]))
    main = obj('MainLine', [rect(size=(0, 0)), polyline(LINE, 16),
                            {'type': 'LineWrapper', 'fields': {'line': GRID + '/MainLine#Engine.UIPolyline'}}])
    effect = obj('EffectLine', [rect(size=(0, 0)), polyline(LINE, 16, [[0, 0], [0, 0]]),
                                {'type': 'LineWrapper', 'fields': {'line': GRID + '/EffectLine#Engine.UIPolyline'}},
                                {'type': 'Tweens.TweenLineSegment', 'enabled': False, 'fields': {
                                    'index': 1, 'duration': 0.1, 'ignoreTimeScale': True}}], active=False)
    columns = [obj('Column' + X_NAMES[x], [rect(pos=(point_position(x, 0)[0], 302), size=(80, 36))] +
                   plain_label(X_NAMES[x], 38, COLUMN_COLORS[x])) for x in range(5)]
    rows = [obj('Row' + Y_NAMES[y], [rect(pos=(-304, point_position(0, y)[1]), size=(36, 80))] +
                plain_label(Y_NAMES[y], 38, INK)) for y in range(5)]
    return obj('GridCard', [rect(pos=(-95, -20), size=(680, 720)), image('sprites/ui/card.svg', sliced=True)], [
        obj('Grid', [rect(pos=(14, -22), size=(0, 0))], columns + rows + points + [main, effect])])


def move_list():
    content = LIST + '/Moves/Viewport/Content'
    return obj('ListCard', [rect(pos=(455, -20), size=(320, 720)), image('sprites/ui/card.svg', sliced=True)], [
        icon_button('UndoButton', 'sprites/drawing/undo.svg', (-72, 290), [call(CONTROLLER, 'OnUndoButtonPressed')],
                    'DRAW_UNDO', interactable=False),
        icon_button('RedoButton', 'sprites/drawing/redo.svg', (72, 290), [call(CONTROLLER, 'OnRedoButtonPressed')],
                    'DRAW_REDO', interactable=False),
        icon_button('ScrollUpButton', 'sprites/drawing/scroll_up.svg', (0, 148), [], extra=[
            {'type': 'Engine.PointerTrigger', 'fields': {
                'onPointerDown': [call(CONTROLLER, 'OnScrollUpButtonPressed')],
                'onPointerUp': [call(CONTROLLER, 'OnScrollUpButtonReleased')]}}]),
        obj('Moves', [rect(pos=(0, -73), size=(300, 346)),
                      {'type': 'Engine.ScrollView', 'fields': {
                          'content': content + '#Engine.UIRect', 'viewport': LIST + '/Moves/Viewport#Engine.UIRect',
                          'horizontal': False, 'vertical': True, 'movementType': 2}}], [
            obj('Viewport', [stretch(), image(color='#FFFFFF00', raycast=True)], [
                obj('Content', [rect(size=(0, 0), amin=(0, 1), amax=(1, 1), pivot=(0.5, 1)),
                                {'type': 'Engine.GridLayoutGroup', 'fields': {
                                    'cellSize': [88, 52], 'spacing': [12, 10], 'paddingLeft': 0, 'paddingTop': 4,
                                    'paddingBottom': 4, 'constraintCount': 3, 'fitHeight': True}}])])]),
        icon_button('ScrollDownButton', 'sprites/drawing/scroll_down.svg', (0, -294), [], extra=[
            {'type': 'Engine.PointerTrigger', 'fields': {
                'onPointerDown': [call(CONTROLLER, 'OnScrollDownButtonPressed')],
                'onPointerUp': [call(CONTROLLER, 'OnScrollDownButtonReleased')]}}])])


# The tool column: its card keeps the left edge 25 units inside the frame and ends 20 units before the
# grid card. The card's white face is inset 6 units at the top and the sides and 14 at the bottom
# (its shadow); the four tools sit at a pitch of 140 so that the first icon's top and the last
# caption's foot keep the same clear margin to the face as the captions keep to its sides.
TOOLS_CENTRE = (-535, -75)
TOOLS_SIZE = (160, 610)
TOOL_YS = (235, 95, -45, -185)
TOOL_CAPTION_WIDTH = 128


def board():
    def tool(name, y, handler, key, interactable=True):
        return icon_button(name, 'sprites/drawing/%s.svg' % name[:-6].lower(), (0, y), [call(CONTROLLER, handler)],
                           key, interactable=interactable, caption_width=TOOL_CAPTION_WIDTH)
    tools = obj('Tools', [rect(pos=TOOLS_CENTRE, size=TOOLS_SIZE), image('sprites/ui/card.svg', sliced=True)], [
        tool('NewButton', TOOL_YS[0], 'OnNewDrawButtonPressed', 'DRAW_NEW', interactable=False),
        tool('SaveButton', TOOL_YS[1], 'OnShowSaveButtonPressed', 'DRAW_SAVE', interactable=False),
        tool('LoadButton', TOOL_YS[2], 'OnShowLoadButtonPressed', 'DRAW_LOAD'),
        # Export stays pressable from the start: a loaded drawing can be exported before any new press.
        tool('ExportButton', TOOL_YS[3], 'OnExportButtonPressed', 'DRAW_EXPORT')])
    return obj('Board', [stretch()], [
        icon_button('HomeButton', 'sprites/drawing/home.svg', (70, -70), [call(CONTROLLER, 'OnHomeButtonPressed')],
                    anchor=(0, 1)),
        obj('Frame', [rect(size=(1280, 800))], [tools, grid(), move_list()])])


# ---- the slot panels -----------------------------------------------------------------------------

MARKER_PITCH = 20


def marker_position(x, y):
    return ((x - 2) * MARKER_PITCH, (2 - y) * MARKER_PITCH)


def markers(size):
    return [obj('M%d%d' % (x, y), [rect(pos=marker_position(x, y), size=(size, size)),
                                   image('sprites/drawing/marker.svg')])
            for y in range(5) for x in range(5)]


def slot(panel, i, handler, interactable):
    name = 'Slot%02d' % (i + 1)
    path = '%s/Frame/Slots/%s' % (panel, name)
    me = path + '#SaveSlotButton'
    col, row = i % 8, i // 8
    return obj(name, [
        rect(pos=((col - 3.5) * 150, 75 - row * 150), size=(136, 136)),
        image('sprites/ui/card.svg', raycast=True, sliced=True),
        button([call(CONTROLLER, handler, me), tap()], pressed='#E8E8E8', interactable=interactable),
        {'type': 'SaveSlotButton', 'fields': {
            'lineDrawer': path + '/Preview#LineWrapper',
            'points': ['%s/Markers/M%d%d' % (path, x, y) for y in range(5) for x in range(5)],
            'selectedImage': path + '/Selected#Engine.UIImage',
            'button': path + '#Engine.UIButton'}}], [
        obj('Markers', [rect(size=(0, 0))], markers(10)),
        obj('Preview', [rect(size=(0, 0)), polyline(LINE, 6),
                        {'type': 'LineWrapper', 'fields': {'line': path + '/Preview#Engine.UIPolyline'}}]),
        obj('Selected', [rect(size=(156, 156)), image('sprites/map/selected.svg', enabled=False)])])


def slot_panel(name, title_key, action_key, action_color, pressed, slot_handler, action_handler, interactable):
    path = C + '/' + name
    return obj(name, [stretch()], [
        icon_button('CloseButton', 'sprites/ui/close.svg', (-70, -70), [call(CONTROLLER, 'OnSaveOrLoadCloseButtonPressed')],
                    anchor=(1, 1)),
        obj('Frame', [rect(size=(1280, 800))], [
            # Narrow enough to stay clear of the background's sun at every aspect: a long title wraps.
            obj('Title', [rect(pos=(0, 285), size=(760, 124))] + label(title_key, 56)),
            obj('Slots', [rect(size=(0, 0))], [slot(path, i, slot_handler, interactable) for i in range(SLOTS)]),
            text_button('ActionButton', action_key, (0, -250), (400, 100), action_color,
                        [call(CONTROLLER, action_handler)], pressed=pressed)])], active=False)


# ---- the popup -------------------------------------------------------------------------------------

def popup():
    panel = POPUP + '/Panel'
    return obj('Popup', [stretch(), {'type': 'DrawPopupController', 'fields': {
        'title': panel + '/Title#Engine.TextLabel', 'description': panel + '/Description#Engine.TextLabel',
        'preview': panel + '/Preview#Engine.UIRawImage',
        'cancelButton': panel + '/Buttons/CancelButton#Engine.UIButton'}}], [
        obj('Dim', [stretch(), image(color='#1D2033A6', raycast=True)]),
        obj('Panel', [rect(size=(760, 500)), image('sprites/ui/panel.svg', raycast=True, sliced=True)], [
            obj('Title', [rect(pos=(0, 184), size=(680, 104))] + label('', 48, ACCENT, localize=False)),
            obj('Description', [rect(pos=(0, 72), size=(680, 150))] + label('', 36, INK, localize=False)),
            obj('Preview', [rect(pos=(0, -60), size=(192, 108)),
                            {'type': 'Engine.UIRawImage', 'fields': {'color': '#FFFFFF', 'raycastTarget': False,
                                                                     'texture': 'sprites/drawing/export_preview.png',
                                                                     'renderTexture': CARD_TEXTURE}}]),
            obj('Buttons', [rect(pos=(0, -186), size=(620, 96)),
                            {'type': 'Engine.GridLayoutGroup', 'fields': {
                                'cellSize': [260, 96], 'spacing': [60, 0], 'constraintCount': 2,
                                'centerRows': True}}], [
                text_button('OkButton', 'OK', (0, 0), (260, 96), GREEN, [call(CONTROLLER, 'OnDialogOkButtonPressed')]),
                text_button('CancelButton', 'CANCEL', (0, 0), (260, 96), ACCENT,
                            [call(CONTROLLER, 'OnDialogCloseButtonPressed')], pressed='#C4654C')])])], active=False)


# ---- the export card --------------------------------------------------------------------------------

CARD_MARKER_PITCH = 120


def export_card():
    preview = CARD + '/Preview'
    card_markers = [obj('M%d%d' % (x, y), [rect(pos=((x - 2) * CARD_MARKER_PITCH, (2 - y) * CARD_MARKER_PITCH),
                                                 size=(34, 34)), image('sprites/drawing/marker.svg')])
                    for y in range(5) for x in range(5)]
    # The card's canvas is bound to the screenshot camera: laid out for its 1280 x 720 picture, never
    # on the screen, and all that camera sees.
    return obj('ExportCard', [rect(size=(0, 0), amin=(0, 1), pivot=(0, 1)),
                              {'type': 'Engine.Canvas', 'fields': {'sortOrder': -1,
                                                                   'targetCamera': 'ShotCamera#Engine.Camera'}}], [
        obj('Card', [rect(size=(1280, 720)), image(color='#F2C14E')], [
            obj('Paper', [rect(size=(1240, 680)), image('sprites/ui/panel.svg', sliced=True)]),
            obj('Title', [rect(pos=(0, 296), size=(1100, 70))] + label('DRAW_CARD_TITLE', 48, INK)),
            obj('Footer', [rect(pos=(300, -296), size=(560, 40))] + label('MENU_TITLE', 26, SOFT)),
            obj('Preview', [rect(pos=(-290, -24), size=(600, 600)),
                            {'type': 'CardPreview', 'fields': {
                                'lineDrawer': preview + '/Line#LineWrapper',
                                'points': ['%s/Markers/M%d%d' % (preview, x, y) for y in range(5) for x in range(5)]}}], [
                obj('Markers', [rect(size=(0, 0))], card_markers),
                obj('Line', [rect(size=(0, 0)), polyline(LINE, 18),
                             {'type': 'LineWrapper', 'fields': {'line': preview + '/Line#Engine.UIPolyline'}}])]),
            obj('List', [rect(pos=(300, 240), size=(560, 0), amin=(0.5, 0.5), pivot=(0.5, 1)),
                         {'type': 'Engine.GridLayoutGroup', 'fields': {
                             'cellSize': [84, 40], 'spacing': [11, 8], 'constraintCount': 6}}])])])


# ---- the scene --------------------------------------------------------------------------------------

def controller():
    def slots(panel):
        return ['%s/%s/Frame/Slots/Slot%02d#SaveSlotButton' % (C, panel, i + 1) for i in range(SLOTS)]
    return {'type': 'DrawController', 'fields': {
        'drawButtons': ['%s/%s%s#Engine.UIButton' % (GRID, X_NAMES[x], Y_NAMES[y]) for y in range(5) for x in range(5)],
        'listTransform': LIST + '/Moves/Viewport/Content',
        'cardListTransform': CARD + '/List',
        'listElementTemplates': ['Prefabs/Drawing/MoveLabel' + X_NAMES[x] for x in range(5)],
        'cardListElementTemplates': ['Prefabs/Drawing/CardLabel' + X_NAMES[x] for x in range(5)],
        'cardPreview': CARD + '/Preview#CardPreview',
        'scrollRect': LIST + '/Moves#Engine.ScrollView',
        'drawGrid': BOARD, 'saveGrid': C + '/SavePanel', 'loadGrid': C + '/LoadPanel',
        'mainLineDrawer': GRID + '/MainLine#LineWrapper',
        'tweenLineEffect': GRID + '/EffectLine#Tweens.TweenLineSegment',
        'saveSlotButtons': slots('SavePanel'), 'loadSlotButtons': slots('LoadPanel'),
        'newDrawButton': TOOLS + '/NewButton#Engine.UIButton',
        'saveButton': TOOLS + '/SaveButton#Engine.UIButton',
        'exportButton': TOOLS + '/ExportButton#Engine.UIButton',
        'undoButton': LIST + '/UndoButton#Engine.UIButton',
        'redoButton': LIST + '/RedoButton#Engine.UIButton',
        'drawPopupController': POPUP + '#DrawPopupController',
        'warningDialogTitleKey': 'DRAW_WARNING_TITLE',
        'overwriteDialogMessageKey': 'DRAW_OVERWRITE_MESSAGE',
        'exportDialogMessageKey': 'DRAW_EXPORT_MESSAGE',
        'exportDoneDialogMessageKey': 'DRAW_EXPORT_DONE_MESSAGE',
        'exportFailedDialogMessageKey': 'DRAW_EXPORT_FAILED_MESSAGE',
        'maxMovesDialoMessageKey': 'DRAW_MAX_MOVES_MESSAGE',
        'losingUnsavedMessageKey': 'DRAW_LOSING_UNSAVED_MESSAGE',
        'mainMenuSceneName': 'MainMenu',
        'alertAudioClipPLayer': 'Sounds/Alert#AudioClipPlayer',
        'drawExporter': 'Drawing#DrawExporter'}}


def scene():
    canvas = {'name': 'Canvas', 'components': [
        rect(size=(0, 0), amin=(0, 1), pivot=(0, 1)),
        {'type': 'Engine.Canvas', 'fields': {'sortOrder': 0}},
        canvas_scaler([([4, 3], [1280, 800], 0), ([16, 10], [1280, 800], 0.5), ([16, 9], [1280, 800], 1),
                       ([2, 1], [1280, 800], 1)]),
        {'type': 'Engine.GraphicRaycaster'}],
        'children': [
            obj('Background', [stretch(), image('sprites/ui/background.svg')]),
            board(),
            slot_panel('SavePanel', 'DRAW_SAVE_TITLE', 'DRAW_SAVE_BUTTON', '#F2A541', '#C9872F',
                       'OnSaveSlotPressed', 'OnSaveButtonPressed', True),
            slot_panel('LoadPanel', 'DRAW_LOAD_TITLE', 'DRAW_LOAD_BUTTON', '#9B72CF', '#7A56AA',
                       'OnLoadSlotPressed', 'OnLoadButtonPressed', False),
            popup()]}
    sounds = obj('Sounds', [], [
        obj('Alert', [{'type': 'AudioClipPlayer', 'fields': {'audioClip': 'sounds/alert.wav'}}]),
        obj('Tap', [{'type': 'AudioClipPlayer', 'fields': {'audioClip': 'sounds/tap.wav', 'priority': 130}}])])
    return {'name': 'Drawing', 'objects': [
        {'name': 'EventSystem', 'components': [{'type': 'Engine.EventSystem'}]},
        obj('ShotCamera', [{'type': 'Engine.Camera', 'fields': {'backgroundColor': '#F2C14E',
                                                                'targetTexture': CARD_TEXTURE}}]),
        export_card(), canvas, sounds,
        obj('Drawing', [controller(), {'type': 'DrawExporter', 'fields': {
            'screenshotCamera': 'ShotCamera#Engine.Camera', 'drawController': CONTROLLER,
            'Exif300DPIMetadataBytes': HEADER_300_DPI}}]),
        {'name': 'Scene', 'components': [{'type': 'BackButtonLeavesApp', 'fields': {'defaultSceneBehaviour': False}}]}]}


def list_label(kind, x, size, font):
    name = kind + X_NAMES[x]
    return {'object': obj(name, [rect(size=size), image('sprites/drawing/label.svg', COLUMN_COLORS[x], sliced=True),
                                 {'type': 'DrawListElement', 'fields': {'text': name + '/Text#Engine.TextLabel'}}], [
        obj('Text', [stretch()] + plain_label(X_NAMES[x] + '1', font, '#FFFFFF'))])}


# ---- the export question's picture: a small card with a drawing on it, as a PNG ----------------------

def preview_png(w=448, h=252):
    def hexrgb(c):
        return tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))
    bg, card, dot, ink = hexrgb('#F2C14E'), hexrgb('#FFFDF7'), hexrgb('#CFD8DC'), hexrgb(LINE)
    px = [[bg] * w for _ in range(h)]

    def blend(x, y, c, a):
        if 0 <= x < w and 0 <= y < h and a > 0:
            p = px[y][x]
            px[y][x] = tuple(round(p[k] * (1 - a) + c[k] * a) for k in range(3))

    def rounded_rect(x0, y0, x1, y1, r, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                dx = max(x0 + r - x - 0.5, 0, x + 0.5 - (x1 - r))
                dy = max(y0 + r - y - 0.5, 0, y + 0.5 - (y1 - r))
                d = (dx * dx + dy * dy) ** 0.5 - r
                blend(x, y, c, min(1.0, max(0.0, 0.5 - d)))

    def disc(cx, cy, r, c):
        for y in range(int(cy - r - 2), int(cy + r + 3)):
            for x in range(int(cx - r - 2), int(cx + r + 3)):
                d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5 - r
                blend(x, y, c, min(1.0, max(0.0, 0.5 - d)))

    def segment(ax, ay, bx, by, r, c):
        for y in range(int(min(ay, by) - r - 2), int(max(ay, by) + r + 3)):
            for x in range(int(min(ax, bx) - r - 2), int(max(ax, bx) + r + 3)):
                vx, vy, qx, qy = bx - ax, by - ay, x + 0.5 - ax, y + 0.5 - ay
                t = max(0.0, min(1.0, (qx * vx + qy * vy) / (vx * vx + vy * vy)))
                d = ((qx - t * vx) ** 2 + (qy - t * vy) ** 2) ** 0.5 - r
                blend(x, y, c, min(1.0, max(0.0, 0.5 - d)))

    rounded_rect(14, 14, w - 14, h - 14, 26, card)
    cx, cy, pitch = w * 0.32, h * 0.5, 40
    for j in range(5):
        for i in range(5):
            disc(cx + (i - 2) * pitch, cy + (j - 2) * pitch, 6, dot)
    path = [(0, 4), (1, 2), (2, 3), (3, 0), (4, 2), (2, 1)]
    pts = [(cx + (i - 2) * pitch, cy + (j - 2) * pitch) for i, j in path]
    for a, b in zip(pts, pts[1:]):
        segment(a[0], a[1], b[0], b[1], 6, ink)
    for p in pts:
        disc(p[0], p[1], 6, ink)
    for k, col in enumerate(COLUMN_COLORS):
        y = 62 + k * 30
        rounded_rect(int(w * 0.62), y, int(w * 0.62) + 56, y + 22, 11, hexrgb(col))
        rounded_rect(int(w * 0.62) + 68, y, int(w * 0.62) + 124, y + 22, 11, hexrgb(COLUMN_COLORS[(k + 2) % 5]))
    raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in px)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def outputs():
    files = {SCENE: (dumps(scene()) + '\n').encode('utf-8')}
    for x in range(5):
        for kind, size, font in (('MoveLabel', (88, 52), 30), ('CardLabel', (84, 40), 26)):
            files[os.path.join(PREFABS, kind + X_NAMES[x] + '.json')] = (dumps(list_label(kind, x, size, font)) + '\n').encode('utf-8')
    files[PREVIEW_PNG] = preview_png()
    files[CARD_TEXTURE_FILE] = (json.dumps({'width': CARD_SIZE[0], 'height': CARD_SIZE[1]}) + '\n').encode('utf-8')
    return files


def used_keys(node, out):
    """Every localization key the scene shows: the localized labels' and the board's dialog keys."""
    if isinstance(node, dict):
        if node.get('type') == 'UILocalize':
            out.add(node['fields']['key'])
        if node.get('type') == 'DrawController':
            out.update(v for k, v in node['fields'].items() if k.endswith('Key'))
        for v in node.values():
            used_keys(v, out)
    elif isinstance(node, list):
        for v in node:
            used_keys(v, out)
    return out


def missing_texts():
    """Keys of the scene without a text in one of the table's languages."""
    with open(os.path.join(ROOT, 'assets', 'Resources', 'Localization.csv'), encoding='utf-8', newline='') as f:
        rows = list(csv.reader(f))
    header, table = rows[0], {r[0]: r for r in rows[1:] if r}
    faults = []
    for key in sorted(used_keys(scene(), set())):
        row = table.get(key)
        for i, language in enumerate(header[1:], 1):
            if not row or len(row) <= i or not row[i].strip():
                faults.append('%s has no %s text' % (key, language))
    return faults


def main():
    files = outputs()
    if '--check' in sys.argv[1:]:
        faults = missing_texts()
        for fault in faults:
            print('Localization.csv: ' + fault)
        stale = []
        for path, data in files.items():
            if not holds(path, data):
                stale.append(os.path.relpath(path, ROOT))
        for path in stale:
            print('%s is not what tools/drawing/make_scene.py writes; run it again' % path)
        print('%d passed, %d failed' % (len(files) - len(stale), len(stale) + len(faults)))
        sys.exit(1 if stale or faults else 0)
    for path, data in files.items():
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)
        print('wrote %s' % os.path.relpath(path, ROOT))


if __name__ == '__main__':
    main()
