#!/usr/bin/env python3
"""Writes assets/scenes/Tangram.json: the tangram scene with its three screens, one active at a time.

  python3 tools/levels/make_scene.py          rewrites the scene
  python3 tools/levels/make_scene.py --check  exits 1 when the committed scene differs

Screens, in hierarchy order (the one that opens the others comes first, so a back key that closes
a screen is not seen again by the screen it returns to in the same frame):
  Canvas/Map       the level map: a card per level along a horizontal scroll view (one that hands
                   mostly vertical drags on), stations joined by
                   path pieces that draw themselves, the robot that walks to the next level
  Canvas/Play      the play screen: back button, the level clone, the bubble animation
  Canvas/SendPopup the popup offered 3 seconds after a level is finished (above the level)
  Canvas/Send      the send screen: finished shape on the disc, hint arrows, first-time tutorial

The scene has no camera: the pieces are UI objects picked by their colliders, and without a camera
mapping the screen to a world of its own, world units are the screen pixels the canvas lays out in.
"""
import json, os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from scene_parts import INK, button, canvas_scaler, call, dumps, holds, image, label, obj, rect, stretch  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
OUT = os.path.join(ROOT, 'assets', 'scenes', 'Tangram.json')
LEVELS = 30
ACCENT = '#E07A5F'
GREEN = '#81B29A'
SENT_GREEN = '#2F8F63'
THEME = 'sounds/main_theme.ogg'
SEND_THEME_VOLUME = 0.1
STAR_COLOURS = ['#FFD23F', '#EF476F', '#3A86FF', '#06D6A0', '#9B5DE5', '#FF8C42']
# Snap tolerances for a child's fingers at the 1280 x 800 reference (world units are screen pixels):
# a drop within 32 px per axis and 20 degrees of a niche of its kind snaps (make_levels.py keeps two
# niches of one kind out of each other's reach from level 11 on).
POSITION_TOLERANCE = 32
# Canvas scaling by the screen's shape (width : height, smallest first; a screen takes the last entry
# its ratio reaches): (ratio, reference resolution, match width 0 … height 1). Landscape screens keep
# the 1280 x 800 layout whole: 4:3 matches the width, wider screens the height. Portrait screens
# match a width of 1220 units, which the loose pieces span (they reach 604 units either side of the
# middle), so the level keeps its layout, smaller: a 9:16 screen of 720 x 1280 pixels shows the
# smallest triangle's short side at 41 px or more.
PORTRAIT = [([9, 16], [1220, 800], 0), ([3, 4], [1220, 800], 0)]
LANDSCAPE = [([4, 3], [1280, 800], 0), ([16, 10], [1280, 800], 0.5), ([16, 9], [1280, 800], 1),
             ([2, 1], [1280, 800], 1)]
ROTATION_TOLERANCE = 20


def fitted(components, smallest=18, step=2):
    """A label that fits its text in steps, putting its own line feeds between words (popup texts
    that must fit in six languages)."""
    size = components[0]['fields']['fontSize']
    return components + [{'type': 'Orvale.Utilities.UI.DiscreteBestFit',
                          'fields': {'range': [smallest, size], 'step': step}}]


def back_button(target, operation):
    return obj('BackButton', [rect(pos=(70, -70), size=(96, 96), amin=(0, 1)),
                              image('sprites/tangram/back.svg', raycast=True), button([call(target, operation)], pressed='#C4654C')])


def text_button(name, key, pos, color, on_click):
    return obj(name, [rect(pos=pos, size=(220, 96)), image('sprites/ui/button.svg', color, raycast=True, sliced=True),
                      button(on_click, pressed='#C4654C')],
               [obj('Label', [stretch()] + label(key, 40, '#FFFFFF'))])


def popup(name, children, active=False):
    return obj(name, [stretch()], [
        obj('Dim', [stretch(), image(color='#1D2033A6', raycast=True)]),
        obj('Panel', [rect(size=(640, 400)), image('sprites/ui/panel.svg', raycast=True, sliced=True)], children)],
        active=active)


MAP = 'Canvas/Map'
CONTENT = MAP + '/Levels/Viewport/Content'
SPACING = 300
CARD_Y = 80


def station_at(i):
    """A level's station in the content's frame (origin at its middle).

    The map centres level i by scrolling to i / LEVELS, so the content is as wide as the view plus
    one step per level: half a view less half a step before the first card and half a view plus
    half a step after the last. Card i then stands i steps right of the view's middle at scroll
    position 0, which puts every card in the middle of the view at its own position, at any width.
    """
    return ((i - LEVELS / 2) * SPACING, -170 + (30 if i % 2 else -30))


def path_start(i):
    """Where the path piece into level i starts: the previous station, or a stub left of the first."""
    if i == 0:
        x, y = station_at(0)
        return (x - 170, y)
    return station_at(i - 1)


def content_rect(pos, size):
    return rect(pos=pos, size=size)


def number_badge(name, n, fill, ink):
    return obj(name, [rect(pos=(0, -92), size=(76, 76)), image('sprites/map/station.svg', fill)], [
        obj('Number', [rect(size=(70, 56))] + label(str(n), 40, ink, localize=False))])


def level_button(i):
    path = '%s/Buttons/Level%02d' % (CONTENT, i + 1)
    me = path + '#TangramMapLevelButtonController'
    x, _ = station_at(i)
    return obj('Level%02d' % (i + 1), [
        content_rect((x, CARD_Y), (230, 260)), image('sprites/ui/card.svg', raycast=True, sliced=True),
        button([call(me, 'OnPlayButton')], pressed='#E8E8E8'),
        {'type': 'Wiggle', 'fields': {'amplitude': 6, 'duration': 0.45, 'swings': 3,
                                      'sound': 'Sounds/Locked#AudioClipPlayer'}},
        {'type': 'TangramMapLevelButtonController', 'fields': {
            'tangramMapController': MAP + '#TangramMapController',
            'selectedObjects': path + '/Selected', 'unselectedObjects': path + '/Unselected',
            'lockedObjects': path + '/Locked', 'button': path + '#Engine.UIButton',
            'preview': path + '/Preview#Engine.UIImage', 'sendButton': path + '/SendButton'}}], [
        obj('Selected', [stretch()], [
            obj('Ring', [rect(size=(262, 292)), image('sprites/map/selected.svg', sliced=True)]),
            number_badge('Badge', i + 1, ACCENT, '#FFFFFF')], active=False),
        obj('Preview', [rect(pos=(0, 22), size=(170, 170)),
                        image('sprites/tangram/shapes/level%02d.svg' % (i + 1), '#B9BCCF', preserve=True)]),
        obj('Locked', [stretch()], [
            obj('Veil', [rect(size=(230, 260)), image('sprites/ui/card.svg', '#FFFFFFB0', sliced=True)]),
            obj('Lock', [rect(pos=(0, 22), size=(96, 96)), image('sprites/map/lock.svg')])]),
        obj('Unselected', [stretch()], [number_badge('Badge', i + 1, '#FFFFFF', INK)]),
        obj('SendButton', [rect(pos=(100, 116), size=(76, 76)), image('sprites/map/send.svg', raycast=True),
                           button([call(me, 'OnSendButton')], pressed='#D8D8D8')], active=False)])


def path_piece(i):
    a, b = path_start(i), station_at(i)
    return obj('Path%02d' % (i + 1), [
        content_rect((0, 0), (0, 0)),
        {'type': 'Engine.UIPolyline', 'fields': {'color': ACCENT, 'lineThickness': 14, 'lineCap': 1,
                                                 'raycastTarget': False,
                                                 'points': [{'positions': [list(a), list(b)]}]}},
        {'type': 'LineWrapper', 'fields': {'line': '%s/Paths/Path%02d#Engine.UIPolyline' % (CONTENT, i + 1)}},
        {'type': 'Tweens.TweenLineSegment', 'enabled': False, 'fields': {
            'from': list(a), 'to': list(b), 'index': 1, 'duration': 1, 'ignoreTimeScale': False}}])


def level_map():
    route = [list(path_start(0))] + [list(station_at(i)) for i in range(LEVELS)]
    stations = [obj('Station%02d' % (i + 1), [content_rect(station_at(i), (64, 64)),
                                               image('sprites/map/station.svg')]) for i in range(LEVELS)]
    robot = obj('Robot', [
        content_rect(station_at(0), (120, 120)), image('sprites/map/robot.svg', preserve=True),
        {'type': 'Tweens.TweenPosition', 'enabled': False, 'fields': {'duration': 0.9, 'ignoreTimeScale': False,
                                                                      'method': 3}},
        {'type': 'Tweens.TweenRotation', 'enabled': False, 'fields': {'ignoreTimeScale': False}},
        {'type': 'MapNavigator', 'fields': {
            'levels': ['%s/Stations/Station%02d' % (CONTENT, i + 1) for i in range(LEVELS)],
            'lines': ['%s/Paths/Path%02d#Engine.UIPolyline' % (CONTENT, i + 1) for i in range(LEVELS)],
            'lineTweens': ['%s/Paths/Path%02d#Tweens.TweenLineSegment' % (CONTENT, i + 1) for i in range(LEVELS)],
            'tweenPosition': CONTENT + '/Robot#Tweens.TweenPosition',
            'tweenRotation': CONTENT + '/Robot#Tweens.TweenRotation',
            'degreesPerSecond': 360, 'unitsPerSecond': 300}}])
    content = obj('Content', [rect(size=(LEVELS * SPACING, 640), amin=(0, 0.5), amax=(1, 0.5), pivot=(0, 0.5))], [
        obj('Route', [content_rect((0, 0), (0, 0)),
                      {'type': 'Engine.UIPolyline', 'fields': {'color': '#FFFFFF99', 'lineThickness': 14,
                                                               'lineCap': 1, 'raycastTarget': False,
                                                               'points': [{'positions': route}]}}]),
        obj('Paths', [content_rect((0, 0), (0, 0))], [path_piece(i) for i in range(LEVELS)]),
        obj('Stations', [content_rect((0, 0), (0, 0))], stations),
        obj('Buttons', [content_rect((0, 0), (0, 0))], [level_button(i) for i in range(LEVELS)]),
        robot])
    return obj('Map', [stretch(), {'type': 'TangramMapController', 'fields': {
        'tangramPlayController': 'Canvas/Play#TangramPlayController',
        'tangramSendController': 'Canvas/Send#TangramSendController',
        'levelButtons': ['%s/Buttons/Level%02d#TangramMapLevelButtonController' % (CONTENT, i + 1)
                         for i in range(LEVELS)],
        'robot': CONTENT + '/Robot#MapNavigator',
        'scroll': MAP + '/Levels#Orvale.Utilities.UI.ScrollRectEx',
        'sceneLoader': 'Canvas/HomeLoader#Orvale.Utilities.SceneManagement.SceneLoader',
        'rewardPopup': MAP + '/RewardPopup', 'rewardCelebration': MAP + '/RewardStars#Celebration'}},
        theme()], [
        obj('Title', [rect(pos=(0, -40), size=(-260, 100), amin=(0, 1), amax=(1, 1), pivot=(0.5, 1))] +
            label('TANGRAM_MAP_TITLE', 60)),
        back_button('Canvas/HomeLoader#Orvale.Utilities.SceneManagement.SceneLoader', 'Load'),
        obj('Levels', [rect(pos=(0, -70), size=(0, -140), amin=(0, 0), amax=(1, 1)),
                       {'type': 'Orvale.Utilities.UI.ScrollRectEx', 'fields': {
                           'content': CONTENT + '#Engine.UIRect', 'viewport': MAP + '/Levels/Viewport#Engine.UIRect',
                           'horizontal': True, 'vertical': False}}], [
            obj('Viewport', [stretch()], [content])]),
        popup('RewardPopup', [
            obj('Trophy', [rect(pos=(0, 105), size=(150, 150)), image('sprites/tangram/star.svg', '#FFD23F')]),
            obj('Title', [rect(pos=(0, 0), size=(560, 70))] + label('TANGRAM_REWARD_TITLE', 50, ACCENT)),
            obj('Message', [rect(pos=(0, -62), size=(560, 64))] + label('TANGRAM_REWARD_MESSAGE', 34)),
            text_button('OkButton', 'OK', (0, -145), GREEN, [call(MAP + '/RewardPopup', 'SetActive', False)])]),
        celebration('RewardStars')])


def theme(volume=0.3):
    """The main theme, soft and looped, while the screen is shown. It is one voice for the whole app:
    a screen only sets how loud it plays there."""
    return {'type': 'MainThemePlayer', 'fields': {'audioClip': THEME, 'volume': volume}}


def celebration(name, sound=None):
    """A burst of stars drawn above the screen's other parts."""
    fields = {'sprite': 'sprites/tangram/star.svg', 'count': 28, 'duration': 1.6, 'speed': 560,
              'gravity': 650, 'size': 46, 'colours': STAR_COLOURS}
    if sound:
        fields['sound'] = sound
    return obj(name, [stretch(), {'type': 'Celebration', 'fields': fields}])


def play():
    frames = ['sprites/tangram/bubble/bubble_%d.svg' % i for i in range(1, 6)] + ['sprites/tangram/bubble/bubble_empty.svg']
    return obj('Play', [stretch(), {'type': 'TangramPlayController', 'fields': {
        'tangramMapController': MAP + '#TangramMapController',
        'tangramSendController': 'Canvas/Send#TangramSendController',
        'sendSoundPopup': 'Canvas/SendPopup',
        'levels': ['Levels/Level%02d' % (i + 1) for i in range(LEVELS)],
        'PositionTolerance': POSITION_TOLERANCE, 'RotationTolerance': ROTATION_TOLERANCE,
        'DragAndRotateIconTemplate': 'Tangram/DragAndRotateIcon',
        'BubbleAnim': 'Canvas/Play/Bubble#SpriteAnimation',
        'AlertAudioClipPLayer': 'Sounds/Alert#AudioClipPlayer',
        'SnapAudioClipPLayer': 'Sounds/Snap#AudioClipPlayer',
        'TangramAudioClipPLayer': 'Sounds/LevelComplete#AudioClipPlayer',
        'HFMask': 'Sounds/LevelCompleteMask#AudioClipPlayer',
        'WrongDropAudioClipPLayer': 'Sounds/WrongDrop#AudioClipPlayer',
        'LockedAudioClipPLayer': 'Sounds/Locked#AudioClipPlayer',
        'Celebration': 'Canvas/Play/Celebration#Celebration'}}, theme()], [
        back_button('Canvas/Play#TangramPlayController', 'OnBackButton'),
        celebration('Celebration'),
        obj('Bubble', [rect(size=(200, 200)), image('sprites/tangram/bubble/bubble_empty.svg'),
                       {'type': 'SpriteAnimation', 'enabled': False,
                        'fields': {'animationSprites': frames, 'frameDuration': 0.07}}])], active=False)


def send_popup():
    return popup('SendPopup', [
        obj('Message', [rect(pos=(0, 60), size=(560, 170))] + fitted(label('SEND_POPUP_MESSAGE', 44))),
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
        'tangramMapController': MAP + '#TangramMapController',
        'hfMask': 'Sounds/SendMask#AudioClipPlayer',
        'previewImage': 'Canvas/Send/DiscArea/Disc/Preview#Engine.UIImage',
        'arrowsTweens': ['Canvas/Send/DiscArea/Arrows/Arrow%d#Tweens.TweenAlpha' % (i + 1) for i in range(3)],
        'tutorialPopup': 'Canvas/Send/TutorialPopup',
        'swipeSend': 'Canvas/Send/DiscArea/Disc#TangramSwipeSend',
        'sentLabel': 'Canvas/Send/Sent'}},
        # The theme steps back on the send screen, so the signal reaches the receiving device clean.
        theme(SEND_THEME_VOLUME)], [
        back_button('Canvas/Send#TangramSendController', 'OnBackButton'),
        obj('Hint', [rect(pos=(0, -40), size=(-260, 90), amin=(0, 1), amax=(1, 1), pivot=(0.5, 1))] +
            label('SEND_HINT', 52)),
        obj('DiscArea', [rect(size=(400, 800))], [
            obj('Arrows', [stretch()], arrows),
            obj('Disc', [rect(pos=(0, -195), size=(300, 300)), image('sprites/tangram/disc.svg', raycast=True),
                         {'type': 'TangramSwipeSend', 'fields': {'sendTreshold': 40, 'startY': -195}}], [
                obj('Preview', [rect(size=(175, 175)), image('sprites/tangram/shapes/level01.svg')])])]),
        # Where the disc rested before it flew off, below the frozen arrows.
        obj('Sent', [rect(pos=(0, -195), size=(700, 140))] + label('TANGRAM_SENT', 96, SENT_GREEN), active=False),
        popup('TutorialPopup', [
            obj('Title', [rect(pos=(0, 130), size=(560, 70))] + fitted(label('SEND_TUTORIAL_TITLE', 48, ACCENT))),
            obj('Message', [rect(pos=(0, 20), size=(560, 150))] + fitted(label('SEND_TUTORIAL_MESSAGE', 34))),
            text_button('OkButton', 'OK', (0, -130), GREEN, [call('Canvas/Send/TutorialPopup', 'SetActive', False)])])],
        active=False)


def scene():
    canvas = {'name': 'Canvas', 'components': [
        rect(size=(0, 0), amin=(0, 1), pivot=(0, 1)),
        {'type': 'Engine.Canvas', 'fields': {'sortOrder': 0}},
        canvas_scaler(PORTRAIT + LANDSCAPE),
        {'type': 'Engine.GraphicRaycaster'},
        # The screens stay clear of notches and rounded corners; the background and the send popup's
        # dimming (its panel is centred) cover the whole screen.
        {'type': 'Orvale.Utilities.UI.CanvasSafeAreaHelper', 'fields': {
            'safeAreaRects': ['Canvas/%s#Engine.UIRect' % s for s in ('Map', 'Play', 'Send')]}}],
        'children': [
            # The sky covers the screen at its own shape (16:10), cut at the sides on a tall screen
            # rather than squeezed.
            obj('Background', [rect(size=(1600, 1000)), image('sprites/ui/background.svg'),
                               {'type': 'Engine.AspectFitter', 'fields': {'aspectMode': 4, 'aspectRatio': 1.6}}]),
            level_map(), play(), send_popup(), send(),
            obj('HomeLoader', [{'type': 'Orvale.Utilities.SceneManagement.SceneLoader',
                                'fields': {'sceneName': 'MainMenu', 'loadOn': 0}}])]}
    sounds = obj('Sounds', [], [
        obj(name, [{'type': 'AudioClipPlayer', 'fields': {'audioClip': 'sounds/%s' % clip}}])
        for name, clip in (('Snap', 'snap.wav'), ('LevelComplete', 'level_complete.wav'),
                           ('LevelCompleteMask', 'level_complete_mask.wav'), ('Alert', 'alert.wav'),
                           ('SendMask', 'send_mask.wav'), ('WrongDrop', 'nudge.wav'), ('Locked', 'wobble.wav'))])
    return {'name': 'Tangram', 'objects': [
        {'name': 'EventSystem', 'components': [{'type': 'Engine.EventSystem'}]},
        canvas, sounds,
        {'name': 'Scene', 'components': [{'type': 'BackButtonLeavesApp', 'fields': {'defaultSceneBehaviour': False}}]}]}


def main():
    # --levels N --output FILE writes a map of the first N levels elsewhere (the map benchmark
    # scrolls one of 10 cards beside the shipped one).
    global LEVELS
    args, out = sys.argv[1:], OUT
    if '--levels' in args:
        LEVELS = int(args[args.index('--levels') + 1])
    if '--output' in args:
        out = args[args.index('--output') + 1]
    text = dumps(scene()) + '\n'
    if '--check' in args:
        same = holds(out, text)
        print('%d passed, %d failed' % (1 if same else 0, 0 if same else 1))
        sys.exit(0 if same else 1)
    with open(out, 'w') as f:
        f.write(text)
    print('wrote %s' % os.path.relpath(out, ROOT))


if __name__ == '__main__':
    main()
