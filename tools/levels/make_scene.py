#!/usr/bin/env python3
"""Writes assets/scenes/Tangram.json: the tangram scene with its three screens, one active at a time.

  python3 tools/levels/make_scene.py          rewrites the scene
  python3 tools/levels/make_scene.py --check  exits 1 when the committed scene differs

Screens, in hierarchy order (the one that opens the others comes first, so a back key that closes
a screen is not seen again by the screen it returns to in the same frame):
  Canvas/Picker    the list of levels (stands in for the level map): a card per level
  Canvas/Play      the play screen: back button, the level clone, the bubble animation
  Canvas/SendPopup the popup offered 3 seconds after a level is finished (above the level)
  Canvas/Send      the send screen: finished shape on the disc, hint arrows, first-time tutorial

The scene has no camera: the pieces are UI objects picked by their colliders, and without a camera
mapping the screen to a world of its own, world units are the screen pixels the canvas lays out in.
"""
import json, os, sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
OUT = os.path.join(ROOT, 'assets', 'scenes', 'Tangram.json')
LEVELS = 10
INK = '#3D405B'
ACCENT = '#E07A5F'
GREEN = '#81B29A'
FONT = 'DejaVuSans-Bold'


def dumps(v, ind=0):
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


def image(sprite=None, color='#FFFFFF', raycast=False, sliced=False, preserve=False):
    f = {'color': color, 'raycastTarget': raycast}
    if sprite:
        f['sprite'] = sprite
    if sliced:
        f['type'] = 1
    if preserve:
        f['preserveAspect'] = True
    return {'type': 'Engine.UIImage', 'fields': f}


def label(key, size, color=INK, align=4, localize=True):
    comps = [{'type': 'Engine.TextLabel', 'fields': {'text': key, 'fontSize': size, 'color': color, 'alignment': align,
                                                     'raycastTarget': False, 'verticalOverflow': 1, 'font': FONT,
                                                     'bestFit': True, 'bestFitMinSize': 14,
                                                     'bestFitMaxSize': size}},
             {'type': 'FontChooser', 'fields': {'alternativeFontLanguages': ['Arabic'],
                                                'alternativeFont': 'NotoSansArabic-Regular'}}]
    if localize:
        comps.append({'type': 'UILocalize', 'fields': {'key': key}})
    return comps


def button(on_click, pressed='#C4654C'):
    return {'type': 'Engine.UIButton', 'fields': {
        'targetGraphic': '', 'onClick': on_click,
        'colors': {'normalColor': '#FFFFFF', 'highlightedColor': '#F5F5F5', 'pressedColor': pressed,
                   'selectedColor': '#FFFFFF', 'disabledColor': '#C8C8C8A0', 'colorMultiplier': 1,
                   'fadeDuration': 0.1}}}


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


def back_button(target, operation):
    return obj('BackButton', [rect(pos=(70, -70), size=(96, 96), amin=(0, 1)),
                              image('sprites/tangram/back.svg', raycast=True), button([call(target, operation)])])


def text_button(name, key, pos, color, on_click):
    return obj(name, [rect(pos=pos, size=(220, 96)), image('sprites/ui/button.svg', color, raycast=True, sliced=True),
                      button(on_click)],
               [obj('Label', [stretch()] + label(key, 40, '#FFFFFF'))])


def popup(name, children, active=False):
    return obj(name, [stretch()], [
        obj('Dim', [stretch(), image(color='#1D2033A6', raycast=True)]),
        obj('Panel', [rect(size=(640, 400)), image('sprites/ui/panel.svg', raycast=True, sliced=True)], children)],
        active=active)


def picker():
    cards = []
    for i in range(LEVELS):
        col, row = i % 5, i // 5
        pos = (-460 + col * 230, 110 - row * 260)
        cards.append(obj('Level%02d' % (i + 1), [
            rect(pos=pos, size=(200, 230)), image('sprites/ui/card.svg', raycast=True, sliced=True),
            button([call('Canvas/Picker#TangramLevelPicker', 'OpenLevel', i)], pressed='#E8E8E8')], [
            obj('Preview', [rect(pos=(0, 20), size=(150, 150)),
                            image('sprites/tangram/shapes/level%02d.svg' % (i + 1), preserve=True)]),
            obj('Number', [rect(pos=(0, -82), size=(160, 44))] + label(str(i + 1), 34, localize=False)),
            obj('Done', [rect(pos=(78, 92), size=(56, 56)), image('sprites/tangram/done.svg')], active=False)]))
    marks = ['Canvas/Picker/Levels/Level%02d/Done' % (i + 1) for i in range(LEVELS)]
    return obj('Picker', [stretch(), {'type': 'TangramLevelPicker', 'fields': {
        'tangramPlayController': 'Canvas/Play#TangramPlayController',
        'sceneLoader': 'Canvas/HomeLoader#Orvale.Utilities.SceneManagement.SceneLoader',
        'completedMarks': marks}}], [
        obj('Title', [rect(pos=(0, -40), size=(-260, 100), amin=(0, 1), amax=(1, 1), pivot=(0.5, 1))] +
            label('TANGRAM_MAP_TITLE', 60)),
        back_button('Canvas/HomeLoader#Orvale.Utilities.SceneManagement.SceneLoader', 'Load'),
        obj('Levels', [stretch()], cards)])


def play():
    frames = ['sprites/tangram/bubble/bubble_%d.svg' % i for i in range(1, 6)] + ['sprites/tangram/bubble/bubble_empty.svg']
    return obj('Play', [stretch(), {'type': 'TangramPlayController', 'fields': {
        'tangramMapController': 'Canvas/Picker#TangramLevelPicker',
        'tangramSendController': 'Canvas/Send#TangramSendController',
        'sendSoundPopup': 'Canvas/SendPopup',
        'levels': ['Levels/Level%02d' % (i + 1) for i in range(LEVELS)],
        'PositionTolerance': 10, 'RotationTolerance': 10,
        'DragAndRotateIconTemplate': 'Tangram/DragAndRotateIcon',
        'BubbleAnim': 'Canvas/Play/Bubble#SpriteAnimation',
        'AlertAudioClipPLayer': 'Sounds/Alert#AudioClipPlayer',
        'SnapAudioClipPLayer': 'Sounds/Snap#AudioClipPlayer',
        'TangramAudioClipPLayer': 'Sounds/LevelComplete#AudioClipPlayer',
        'HFMask': 'Sounds/LevelCompleteMask#AudioClipPlayer'}}], [
        back_button('Canvas/Play#TangramPlayController', 'OnBackButton'),
        obj('Bubble', [rect(size=(200, 200)), image('sprites/tangram/bubble/bubble_empty.svg'),
                       {'type': 'SpriteAnimation', 'enabled': False,
                        'fields': {'animationSprites': frames, 'frameDuration': 0.07}}])], active=False)


def send_popup():
    return popup('SendPopup', [
        obj('Message', [rect(pos=(0, 60), size=(560, 170))] + label('SEND_POPUP_MESSAGE', 44)),
        text_button('YesButton', 'YES', (-130, -110), GREEN, [call('Canvas/Play#TangramPlayController', 'OnOkSentButton')]),
        text_button('NoButton', 'NO', (130, -110), ACCENT, [call('Canvas/Play#TangramPlayController', 'OnNoSendButton')])])


def send():
    arrows = []
    for i in range(3):
        arrows.append(obj('Arrow%d' % (i + 1), [
            rect(pos=(0, 10 + i * 80), size=(120, 80)), image('sprites/tangram/arrow_up.svg', color='#FFFFFF26'),
            {'type': 'Tweens.TweenAlpha', 'enabled': False, 'fields': {
                'from': 0.15, 'to': 1, 'duration': 0.6, 'delay': 0.2 * i, 'style': 2, 'method': 3}}]))
    return obj('Send', [stretch(), {'type': 'TangramSendController', 'fields': {
        'tangramMapController': 'Canvas/Picker#TangramLevelPicker',
        'hfMask': 'Sounds/SendMask#AudioClipPlayer',
        'previewImage': 'Canvas/Send/DiscArea/Disc/Preview#Engine.UIImage',
        'arrowsTweens': ['Canvas/Send/DiscArea/Arrows/Arrow%d#Tweens.TweenAlpha' % (i + 1) for i in range(3)],
        'tutorialPopup': 'Canvas/Send/TutorialPopup',
        'swipeSend': 'Canvas/Send/DiscArea/Disc#TangramSwipeSend'}}], [
        back_button('Canvas/Send#TangramSendController', 'OnBackButton'),
        obj('Hint', [rect(pos=(0, -40), size=(-260, 90), amin=(0, 1), amax=(1, 1), pivot=(0.5, 1))] +
            label('SEND_HINT', 52)),
        obj('DiscArea', [rect(size=(400, 800))], [
            obj('Arrows', [stretch()], arrows),
            obj('Disc', [rect(pos=(0, -195), size=(300, 300)), image('sprites/tangram/disc.svg', raycast=True),
                         {'type': 'TangramSwipeSend', 'fields': {'sendTreshold': 40, 'startY': -195}}], [
                obj('Preview', [rect(size=(175, 175)), image('sprites/tangram/shapes/level01.svg')])])]),
        popup('TutorialPopup', [
            obj('Title', [rect(pos=(0, 130), size=(560, 70))] + label('SEND_TUTORIAL_TITLE', 48, ACCENT)),
            obj('Message', [rect(pos=(0, 20), size=(560, 150))] + label('SEND_TUTORIAL_MESSAGE', 34)),
            text_button('OkButton', 'OK', (0, -130), GREEN, [call('Canvas/Send/TutorialPopup', 'SetActive', False)])])],
        active=False)


def scene():
    canvas = {'name': 'Canvas', 'components': [
        rect(size=(0, 0), amin=(0, 1), pivot=(0, 1)),
        {'type': 'Engine.Canvas', 'fields': {'sortOrder': 0}},
        {'type': 'AdaptiveCanvasScaler', 'fields': {
            'uiScaleMode': 1, 'referenceResolution': [1280, 800], 'screenMatchMode': 0, 'matchWidthOrHeight': 0.5,
            'map': [{'ratio': r, 'uiScaleMode': 1, 'referenceResolution': [1280, 800], 'screenMatchMode': 0,
                     'matchWidthOrHeight': m} for r, m in (([4, 3], 0), ([16, 10], 0.5), ([16, 9], 1), ([2, 1], 1))]}},
        {'type': 'Engine.GraphicRaycaster'}],
        'children': [
            obj('Background', [stretch(), image('sprites/ui/background.svg')]),
            picker(), play(), send_popup(), send(),
            obj('HomeLoader', [{'type': 'Orvale.Utilities.SceneManagement.SceneLoader',
                                'fields': {'sceneName': 'MainMenu', 'loadOn': 0}}])]}
    sounds = obj('Sounds', [], [
        obj(name, [{'type': 'AudioClipPlayer', 'fields': {'audioClip': 'sounds/%s' % clip}}])
        for name, clip in (('Snap', 'snap.wav'), ('LevelComplete', 'level_complete.wav'),
                           ('LevelCompleteMask', 'level_complete_mask.wav'), ('Alert', 'alert.wav'),
                           ('SendMask', 'send_mask.wav'))])
    return {'name': 'Tangram', 'objects': [
        {'name': 'EventSystem', 'components': [{'type': 'Engine.EventSystem'}]},
        canvas, sounds,
        {'name': 'Scene', 'components': [{'type': 'BackButtonLeavesApp', 'fields': {'defaultSceneBehaviour': False}}]}]}


def main():
    text = dumps(scene()) + '\n'
    if '--check' in sys.argv[1:]:
        with open(OUT) as f:
            same = f.read() == text
        print('%d passed, %d failed' % (1 if same else 0, 0 if same else 1))
        sys.exit(0 if same else 1)
    with open(OUT, 'w') as f:
        f.write(text)
    print('wrote %s' % os.path.relpath(OUT, ROOT))


if __name__ == '__main__':
    main()
