#pragma once
// Forward declarations of the UI module's types, so headers that only name them stay light.

namespace Engine {

class AspectFitter;
class Camera;
class Canvas;
class CanvasScaler;
class EventSystem;
class Graphic;
class GraphicRaycaster;
class GroupFader;
class Material;
class SceneRenderer;
class ScrollView;
class ShineEffect;
class SpriteDisplay;
class TextLabel;
class UIButton;
class UIImage;
class UIPolyline;
class UIRawImage;
class UIRect;
class UISelectable;
class UIToggle;
struct PointerEvent;
struct RaycastResult;

} // namespace Engine
