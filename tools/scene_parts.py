"""The scene-file pieces the scene generators share (tools/levels/make_scene.py,
tools/drawing/make_scene.py): the JSON layout of a committed scene, and the rect, image, label,
button, object, call and canvas-scaler entries in the form the engine's scene loader reads; and
`holds`, with which every generator's --check compares a committed file with what it would write.

A generator imports it with tools/ on its path:

  sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
  from scene_parts import dumps, rect, ...
"""
import json

INK = '#3D405B'
FONT = 'DejaVuSans-Bold'
# Arabic texts take the Arabic face in the Latin labels' bold weight, a little larger: at one size its
# letters look smaller than the Latin face's.
ARABIC_FONT = 'NotoSansArabic-Bold'
ARABIC_SCALE = 1.12


def holds(path, content):
    """Whether the file at `path` holds exactly `content` (text or bytes); a missing file does not."""
    data = content.encode('utf-8') if isinstance(content, str) else content
    try:
        with open(path, 'rb') as f:
            return f.read() == data
    except OSError:
        return False


def dumps(v, ind=0):
    """JSON with one key or list entry a line, lists of plain values on one line."""
    pad = ' ' * (ind + 1)
    if isinstance(v, dict):
        return '{\n' + ',\n'.join(pad + json.dumps(k) + ': ' + dumps(x, ind + 1) for k, x in v.items()) + '\n' + ' ' * ind + '}'
    if isinstance(v, list) and any(isinstance(x, (dict, list)) for x in v):
        return '[\n' + ',\n'.join(pad + dumps(x, ind + 1) for x in v) + '\n' + ' ' * ind + ']'
    return json.dumps(v, ensure_ascii=False, separators=(', ', ': '))


def rect(pos=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    return {'type': 'Engine.UIRect', 'fields': {'anchorMin': list(amin), 'anchorMax': list(amax or amin),
                                                'pivot': list(pivot), 'anchoredPosition': list(pos),
                                                'sizeDelta': list(size)}}


def stretch():
    return rect(size=(0, 0), amin=(0, 0), amax=(1, 1))


def image(sprite=None, color='#FFFFFF', raycast=False, sliced=False, preserve=False, enabled=True):
    f = {'color': color, 'raycastTarget': raycast}
    if sprite:
        f['sprite'] = sprite
    if sliced:
        f['type'] = 1
    if preserve:
        f['preserveAspect'] = True
    c = {'type': 'Engine.UIImage', 'fields': f}
    if not enabled:
        c = {'type': 'Engine.UIImage', 'enabled': False, 'fields': f}
    return c


def label(key, size, color=INK, align=4, localize=True, min_size=14):
    """A best-fit label that takes the Arabic face for Arabic; `localize` looks `key` up as a text key."""
    comps = [{'type': 'Engine.TextLabel', 'fields': {'text': key, 'fontSize': size, 'color': color, 'alignment': align,
                                                     'raycastTarget': False, 'verticalOverflow': 1, 'font': FONT,
                                                     'bestFit': True, 'bestFitMinSize': min_size,
                                                     'bestFitMaxSize': size}},
             {'type': 'FontChooser', 'fields': {'alternativeFontLanguages': ['Arabic'],
                                                'alternativeFont': ARABIC_FONT,
                                                'alternativeFontScale': ARABIC_SCALE}}]
    if localize:
        comps.append({'type': 'UILocalize', 'fields': {'key': key}})
    return comps


def button(on_click, pressed='#D0D0D0', disabled='#C8C8C8A0', interactable=True):
    f = {'targetGraphic': '', 'onClick': on_click,
         'colors': {'normalColor': '#FFFFFF', 'highlightedColor': '#F5F5F5', 'pressedColor': pressed,
                    'selectedColor': '#FFFFFF', 'disabledColor': disabled, 'colorMultiplier': 1,
                    'fadeDuration': 0.1}}
    if not interactable:
        f = {'interactable': False, **f}
    return {'type': 'Engine.UIButton', 'fields': f}


def obj(name, components, children=None, active=True):
    o = {'name': name}
    if not active:
        o['active'] = False
    o['components'] = components
    if children:
        o['children'] = children
    return o


def call(target, operation, argument=None):
    c = {'target': target, 'operation': operation}
    if argument is not None:
        c['argument'] = argument
    return c


def canvas_scaler(entries):
    """The canvas scaler of a full-screen canvas: per screen shape the last entry (ratio, reference
    resolution, match width 0 ... height 1) whose ratio the screen reaches."""
    return {'type': 'AdaptiveCanvasScaler', 'fields': {
        'uiScaleMode': 1, 'referenceResolution': [1280, 800], 'screenMatchMode': 0, 'matchWidthOrHeight': 0.5,
        'map': [{'ratio': r, 'uiScaleMode': 1, 'referenceResolution': ref, 'screenMatchMode': 0,
                 'matchWidthOrHeight': m} for r, ref, m in entries]}}
