// The kinds that drive UI parts: what each writes and reads, the defaults when its part is
// missing, how its part is looked up, its Begin; the typewriter, the line segment and the shine.

#include "tests/tweens/tween_test_support.h"

#include "drawing/line/line_wrapper.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/group_fader.h"
#include "engine/ui/shine_effect.h"
#include "engine/ui/sprite_display.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_polyline.h"
#include "engine/ui/ui_rect.h"
#include "tweens/light.h"
#include "tweens/tween_alpha.h"
#include "tweens/tween_anchored_position.h"
#include "tweens/tween_anchored_size.h"
#include "tweens/tween_color.h"
#include "tweens/tween_fill_amount.h"
#include "tweens/tween_hue.h"
#include "tweens/tween_line_segment.h"
#include "tweens/tween_shiny_effect.h"
#include "tweens/tween_size_delta.h"
#include "tweens/tween_text.h"

#include <functional>

using namespace Engine;
using namespace Tweens;
using namespace Tweens::Testing;

namespace {

void ExpectColor(ColorRGBA actual, ColorRGBA expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-6f);
    EXPECT_NEAR(actual.g, expected.g, 1e-6f);
    EXPECT_NEAR(actual.b, expected.b, 1e-6f);
    EXPECT_NEAR(actual.a, expected.a, 1e-6f);
}

KeyframeCurve Doubling() {
    return KeyframeCurve::Linear(0, 0, 1, 2);
}

class UiKindsTest : public TweenTest {
public:
    template <class T>
    T* AddIdle(SceneObject* o) {
        T* t = o->AddComponent<T>();
        t->SetEnabled(false);
        return t;
    }
};

TEST_F(UiKindsTest, WhatEachKindWritesAndReads) {
    struct Case {
        const char* behaviour;
        float at;
        std::function<void(UiKindsTest&, SceneObject&)> arrange;
        std::function<void(SceneObject&)> check;
    };
    const Case cases[] = {
        {"TweenAlpha writes the same alpha to the graphic and the group fader, and reads the graphic's", 0.5f,
         [](UiKindsTest& t, SceneObject& o) {
             o.AddComponent<UIImage>()->SetColor({1, 0, 0, 1});
             o.AddComponent<GroupFader>()->SetAlpha(0.9f);
             auto* k = t.AddIdle<TweenAlpha>(&o);
             k->from = 0;
             k->to = 1;
         },
         [](SceneObject& o) {
             ExpectColor(o.GetComponent<UIImage>()->color(), {1, 0, 0, 0.5f});
             EXPECT_FLOAT_EQ(o.GetComponent<GroupFader>()->alpha(), 0.5f);
             o.GetComponent<GroupFader>()->SetAlpha(0.2f);
             EXPECT_FLOAT_EQ(o.GetComponent<TweenAlpha>()->value(), 0.5f);
         }},
        {"TweenAlpha fades the sprite display's material colour", 0.25f,
         [](UiKindsTest& t, SceneObject& o) {
             o.AddComponent<SpriteDisplay>()->material().SetColor(Material::kColor, {0, 1, 0, 1});
             auto* k = t.AddIdle<TweenAlpha>(&o);
             k->from = 1;
             k->to = 0;
         },
         [](SceneObject& o) {
             ExpectColor(o.GetComponent<SpriteDisplay>()->material().GetColor(Material::kColor),
                         {0, 1, 0, 0.75f});
             EXPECT_FLOAT_EQ(o.GetComponent<TweenAlpha>()->value(), 0.75f);
         }},
        {"TweenAlpha's lerp is clamped", 1,
         [](UiKindsTest& t, SceneObject& o) {
             o.AddComponent<GroupFader>();
             auto* k = t.AddIdle<TweenAlpha>(&o);
             k->from = 0;
             k->to = 0.4f;
             k->animationCurve = Doubling();
         },
         [](SceneObject& o) { EXPECT_FLOAT_EQ(o.GetComponent<GroupFader>()->alpha(), 0.4f); }},
        {"TweenAlpha with a group fader only reads the fader", 0,
         [](UiKindsTest& t, SceneObject& o) {
             o.AddComponent<GroupFader>()->SetAlpha(0.6f);
             auto* k = t.AddIdle<TweenAlpha>(&o);
             k->from = 0.3f;
             k->to = 0.3f;
         },
         [](SceneObject& o) {
             o.GetComponent<GroupFader>()->SetAlpha(0.45f);
             EXPECT_FLOAT_EQ(o.GetComponent<TweenAlpha>()->value(), 0.45f);
         }},
        {"TweenAlpha without any part reads 0", 0.5f,
         [](UiKindsTest& t, SceneObject& o) { t.AddIdle<TweenAlpha>(&o); },
         [](SceneObject& o) { EXPECT_EQ(o.GetComponent<TweenAlpha>()->value(), 0); }},
        {"TweenColor writes the graphic, the material and the light, and reads the graphic", 0.5f,
         [](UiKindsTest& t, SceneObject& o) {
             o.AddComponent<UIImage>();
             o.AddComponent<SpriteDisplay>();
             o.AddComponent<Light>();
             auto* k = t.AddIdle<TweenColor>(&o);
             k->from = {1, 0, 0, 1};
             k->to = {0, 0, 1, 0};
         },
         [](SceneObject& o) {
             const ColorRGBA half{0.5f, 0, 0.5f, 0.5f};
             ExpectColor(o.GetComponent<UIImage>()->color(), half);
             ExpectColor(o.GetComponent<SpriteDisplay>()->material().GetColor(Material::kColor), half);
             ExpectColor(o.GetComponent<Light>()->color, half);
             EXPECT_TRUE(o.GetComponent<Light>()->enabled());
             ExpectColor(o.GetComponent<TweenColor>()->value(), half);
         }},
        {"TweenColor's lerp is clamped per channel", 1,
         [](UiKindsTest& t, SceneObject& o) {
             o.AddComponent<UIImage>();
             auto* k = t.AddIdle<TweenColor>(&o);
             k->from = {0, 0, 0, 0};
             k->to = {0.5f, 0.25f, 1, 1};
             k->animationCurve = Doubling();
         },
         [](SceneObject& o) {
             ExpectColor(o.GetComponent<UIImage>()->color(), {0.5f, 0.25f, 1, 1});
         }},
        {"TweenColor reads the material colour when there is no graphic", 0,
         [](UiKindsTest& t, SceneObject& o) {
             o.AddComponent<SpriteDisplay>()->material().SetColor(Material::kColor, {0.2f, 0.4f, 0.6f, 1});
             o.AddComponent<Light>()->color = {1, 1, 0, 1};
             auto* k = t.AddIdle<TweenColor>(&o);
             k->from = k->to = {0.2f, 0.4f, 0.6f, 1};
         },
         [](SceneObject& o) {
             o.GetComponent<SpriteDisplay>()->material().SetColor(Material::kColor, {0.1f, 0.2f, 0.3f, 1});
             o.GetComponent<Light>()->color = {1, 1, 0, 1};
             ExpectColor(o.GetComponent<TweenColor>()->value(), {0.1f, 0.2f, 0.3f, 1});
         }},
        {"TweenColor reads the light when it is the only part", 0,
         [](UiKindsTest& t, SceneObject& o) {
             auto* k = t.AddIdle<TweenColor>(&o);
             o.AddComponent<Light>();
             k->from = k->to = {0, 1, 1, 1};
         },
         [](SceneObject& o) {
             o.GetComponent<Light>()->color = {0, 0.5f, 1, 1};
             ExpectColor(o.GetComponent<TweenColor>()->value(), {0, 0.5f, 1, 1});
         }},
        {"TweenColor without any part reads opaque black", 0,
         [](UiKindsTest& t, SceneObject& o) { t.AddIdle<TweenColor>(&o); },
         [](SceneObject& o) {
             ExpectColor(o.GetComponent<TweenColor>()->value(), {0, 0, 0, 1});
         }},
        {"TweenAnchoredPosition moves the rectangle, unclamped", 1,
         [](UiKindsTest& t, SceneObject& o) {
             o.AddComponent<UIRect>();
             auto* k = t.AddIdle<TweenAnchoredPosition>(&o);
             k->from = {10, 0};
             k->to = {20, -10};
             k->animationCurve = Doubling();
         },
         [](SceneObject& o) {
             EXPECT_EQ(o.GetComponent<UIRect>()->anchoredPosition(), Vec2(30, -20));
             EXPECT_EQ(o.GetComponent<TweenAnchoredPosition>()->value(), Vec2(30, -20));
         }},
        {"TweenAnchoredSize sets the horizontal size keeping the anchors", 0.5f,
         [](UiKindsTest& t, SceneObject& o) {
             o.AddComponent<UIRect>()->SetSizeDelta({100, 40});
             auto* k = t.AddIdle<TweenAnchoredSize>(&o);
             k->from = 100;
             k->to = 300;
         },
         [](SceneObject& o) {
             EXPECT_EQ(o.GetComponent<UIRect>()->rect().size(), Vec2(200, 40));
             EXPECT_FLOAT_EQ(o.GetComponent<TweenAnchoredSize>()->value(), 200);
         }},
        {"TweenAnchoredSize along the vertical axis", 0.25f,
         [](UiKindsTest& t, SceneObject& o) {
             o.AddComponent<UIRect>()->SetSizeDelta({100, 40});
             auto* k = t.AddIdle<TweenAnchoredSize>(&o);
             k->SetAxis(RectAxis::Vertical);
             k->from = 40;
             k->to = 80;
         },
         [](SceneObject& o) {
             EXPECT_EQ(o.GetComponent<UIRect>()->rect().size(), Vec2(100, 50));
             EXPECT_EQ(o.GetComponent<TweenAnchoredSize>()->Axis(), RectAxis::Vertical);
         }},
        {"TweenSizeDelta drives the size delta, unclamped", 1,
         [](UiKindsTest& t, SceneObject& o) {
             o.AddComponent<UIRect>();
             auto* k = t.AddIdle<TweenSizeDelta>(&o);
             k->from = {0, 0};
             k->to = {50, 25};
             k->animationCurve = Doubling();
         },
         [](SceneObject& o) { EXPECT_EQ(o.GetComponent<UIRect>()->sizeDelta(), Vec2(100, 50)); }},
        {"TweenFillAmount fills the image, clamped lerp", 0.75f,
         [](UiKindsTest& t, SceneObject& o) {
             o.AddComponent<UIImage>();
             auto* k = t.AddIdle<TweenFillAmount>(&o);
             k->from = 0;
             k->to = 1;
         },
         [](SceneObject& o) {
             EXPECT_FLOAT_EQ(o.GetComponent<UIImage>()->fillAmount(), 0.75f);
             EXPECT_FLOAT_EQ(o.GetComponent<TweenFillAmount>()->value(), 0.75f);
         }},
        {"TweenFillAmount without an image reads 0", 0.5f,
         [](UiKindsTest& t, SceneObject& o) { t.AddIdle<TweenFillAmount>(&o); },
         [](SceneObject& o) { EXPECT_EQ(o.GetComponent<TweenFillAmount>()->value(), 0); }},
        {"TweenHue sets the graphic material's _Hue", 0.5f,
         [](UiKindsTest& t, SceneObject& o) {
             o.AddComponent<UIImage>();
             auto* k = t.AddIdle<TweenHue>(&o);
             k->from = 0;
             k->to = 0.5f;
         },
         [](SceneObject& o) {
             EXPECT_FLOAT_EQ(o.GetComponent<UIImage>()->material().GetFloat("_Hue"), 0.25f);
             EXPECT_FLOAT_EQ(o.GetComponent<TweenHue>()->value(), 0.25f);
         }},
        {"TweenHue without a graphic reads 0", 0.5f,
         [](UiKindsTest& t, SceneObject& o) { t.AddIdle<TweenHue>(&o); },
         [](SceneObject& o) { EXPECT_EQ(o.GetComponent<TweenHue>()->value(), 0); }},
        {"TweenShinyEffect moves the shine, clamped lerp", 1,
         [](UiKindsTest& t, SceneObject& o) {
             o.AddComponent<ShineEffect>();
             auto* k = t.AddIdle<TweenShinyEffect>(&o);
             k->from = 0;
             k->to = 0.8f;
             k->animationCurve = Doubling();
         },
         [](SceneObject& o) {
             EXPECT_FLOAT_EQ(o.GetComponent<ShineEffect>()->location(), 0.8f);
             EXPECT_FLOAT_EQ(o.GetComponent<TweenShinyEffect>()->value(), 0.8f);
         }},
        {"TweenShinyEffect without a shine reads 0", 0.5f,
         [](UiKindsTest& t, SceneObject& o) { t.AddIdle<TweenShinyEffect>(&o); },
         [](SceneObject& o) { EXPECT_EQ(o.GetComponent<TweenShinyEffect>()->value(), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        auto* o = SceneObject::Create("target");
        c.arrange(*this, *o);
        o->GetComponent<Tween>()->Sample(c.at, false);
        c.check(*o);
        Destroy(o);
        Step(1);
    }
}

TEST_F(UiKindsTest, LerpingALightToBlackSwitchesItOff) {
    auto* o = SceneObject::Create("lamp");
    auto* light = o->AddComponent<Light>();
    auto* k = AddIdle<TweenColor>(o);
    k->from = {1, 1, 1, 1};
    k->to = ColorRGBA::Black();
    struct Case {
        float at;
        bool on;
    };
    // r + g + b = 3 (1 − f): above 0.01 until f passes 0.99666…
    const Case cases[] = {{0, true}, {0.5f, true}, {0.996f, true}, {0.998f, false}, {1, false}, {0.5f, true}};
    for (const Case& c : cases) {
        k->Sample(c.at, false);
        EXPECT_EQ(light->enabled(), c.on) << c.at;
    }
}

TEST_F(UiKindsTest, LookupsOnceAgainstKeptWhileFound) {
    struct Case {
        const char* behaviour;
        std::function<Tween*(SceneObject&)> add;          // the kind, before its part exists
        std::function<void(SceneObject&)> addPart;        // the part, added after a first use
        std::function<bool(SceneObject&)> partWasWritten; // after a second use
        bool foundLater;
    };
    const Case cases[] = {
        {"TweenAlpha looks up once: a graphic added later is never used",
         [](SceneObject& o) { return o.AddComponent<TweenAlpha>(); },
         [](SceneObject& o) { o.AddComponent<UIImage>(); },
         [](SceneObject& o) { return o.GetComponent<UIImage>()->color().a != 1; }, false},
        {"TweenColor looks up once", [](SceneObject& o) { return o.AddComponent<TweenColor>(); },
         [](SceneObject& o) { o.AddComponent<UIImage>(); },
         [](SceneObject& o) { return !(o.GetComponent<UIImage>()->color() == ColorRGBA::White()); }, false},
        {"TweenFillAmount looks up once", [](SceneObject& o) { return o.AddComponent<TweenFillAmount>(); },
         [](SceneObject& o) { o.AddComponent<UIImage>(); },
         [](SceneObject& o) { return o.GetComponent<UIImage>()->fillAmount() != 1; }, false},
        {"TweenHue looks up once", [](SceneObject& o) { return o.AddComponent<TweenHue>(); },
         [](SceneObject& o) { o.AddComponent<UIImage>(); },
         [](SceneObject& o) { return o.GetComponent<UIImage>()->material().HasFloat("_Hue"); }, false},
        {"TweenAnchoredPosition keeps looking until a rectangle is there",
         [](SceneObject& o) { return o.AddComponent<TweenAnchoredPosition>(); },
         [](SceneObject& o) { o.AddComponent<UIRect>(); },
         [](SceneObject& o) { return o.GetComponent<UIRect>()->anchoredPosition() != Vec2(0, 0); }, true},
        {"TweenAnchoredSize keeps looking",
         [](SceneObject& o) { return o.AddComponent<TweenAnchoredSize>(); },
         [](SceneObject& o) { o.AddComponent<UIRect>(); },
         [](SceneObject& o) { return o.GetComponent<UIRect>()->rect().width != 100; }, true},
        {"TweenSizeDelta looks at every access",
         [](SceneObject& o) { return o.AddComponent<TweenSizeDelta>(); },
         [](SceneObject& o) { o.AddComponent<UIRect>(); },
         [](SceneObject& o) { return o.GetComponent<UIRect>()->sizeDelta() != Vec2(100, 100); }, true},
        {"TweenShinyEffect keeps looking", [](SceneObject& o) { return o.AddComponent<TweenShinyEffect>(); },
         [](SceneObject& o) { o.AddComponent<ShineEffect>(); },
         [](SceneObject& o) { return o.GetComponent<ShineEffect>()->location() != 0; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        auto* o = SceneObject::Create("o");
        Tween* t = c.add(*o);
        t->SetEnabled(false);
        t->animationCurve.reset();
        // Every kind here goes from its default start towards a distinct end at factor 0.5.
        if (auto* a = dynamic_cast<TweenAlpha*>(t))
            a->to = 0;
        if (auto* k = dynamic_cast<TweenColor*>(t))
            k->to = ColorRGBA::Red();
        if (auto* f = dynamic_cast<TweenFillAmount*>(t))
            f->to = 0;
        if (auto* h = dynamic_cast<TweenHue*>(t))
            h->to = 1;
        if (auto* p = dynamic_cast<TweenAnchoredPosition*>(t))
            p->to = {10, 10};
        if (auto* s = dynamic_cast<TweenAnchoredSize*>(t))
            s->from = s->to = 300;
        if (auto* d = dynamic_cast<TweenSizeDelta*>(t))
            d->from = d->to = {1, 2};
        if (auto* e = dynamic_cast<TweenShinyEffect*>(t)) {
            e->from = 0.25f;
            e->to = 0.75f;
        }
        t->Sample(0.5f, false); // the first use, with the part missing
        c.addPart(*o);
        t->Sample(0.5f, false);
        EXPECT_EQ(c.partWasWritten(*o), c.foundLater);
        Destroy(o);
        Step(1);
    }
}

TEST_F(UiKindsTest, AMissingRectangleIsLoggedOnceAndReadsZero) {
    auto* o = SceneObject::Create("plain");
    auto* p = AddIdle<TweenAnchoredPosition>(o);
    auto* s = AddIdle<TweenAnchoredSize>(o);
    auto* d = AddIdle<TweenSizeDelta>(o);
    for (int i = 0; i < 3; ++i) {
        p->Sample(0.5f, false);
        s->Sample(0.5f, false);
        d->Sample(0.5f, false);
    }
    EXPECT_EQ(p->value(), Vec2(0, 0));
    EXPECT_EQ(s->value(), 0);
    EXPECT_EQ(d->value(), Vec2(0, 0));
    EXPECT_EQ(p->cachedTransform(), nullptr);
    for (const char* kind : {"TweenAnchoredPosition", "TweenAnchoredSize", "TweenSizeDelta"})
        EXPECT_EQ(
            Log::CountContaining(LogLevel::Error, std::string(kind) + ": there is no UI rectangle on plain"),
            1)
            << kind;
}

TEST_F(UiKindsTest, BeginReadsTheStartFromTheTarget) {
    auto* o = SceneObject::Create("o");
    auto* image = o->AddComponent<UIImage>();
    image->SetColor({0.2f, 0.4f, 0.6f, 0.8f});
    image->SetFillAmount(0.3f);
    image->material().SetFloat("_Hue", 0.1f);
    auto* rect = o->AddComponent<UIRect>();
    rect->SetAnchoredPosition({5, 6});
    rect->SetSizeDelta({70, 30});

    TweenAlpha* a = TweenAlpha::Begin(o, 1, 0);
    EXPECT_FLOAT_EQ(a->from, 0.8f);
    EXPECT_EQ(a->to, 0);
    TweenColor* c = TweenColor::Begin(o, 1, ColorRGBA::Red());
    ExpectColor(c->from, {0.2f, 0.4f, 0.6f, 0.8f});
    TweenFillAmount* f = TweenFillAmount::Begin(o, 1, 1);
    EXPECT_FLOAT_EQ(f->from, 0.3f);
    TweenHue* h = TweenHue::Begin(o, 1, 0.5f);
    EXPECT_FLOAT_EQ(h->from, 0.1f);
    TweenAnchoredPosition* p = TweenAnchoredPosition::Begin(o, 1, {0, 0});
    EXPECT_EQ(p->from, Vec2(5, 6));
    TweenAnchoredSize* s = TweenAnchoredSize::Begin(o, 1, 10);
    EXPECT_FLOAT_EQ(s->from, 70);
    TweenSizeDelta* d = TweenSizeDelta::Begin(o, 1, {1, 1});
    EXPECT_EQ(d->from, Vec2(70, 30));
    for (Tween* t : std::initializer_list<Tween*>{a, c, f, h, p, s, d}) {
        EXPECT_TRUE(t->enabled());
        EXPECT_EQ(t->duration, 1);
    }

    // No time to run: the end value at once, the tween disabled.
    TweenAlpha::Begin(o, 0, 0.25f);
    EXPECT_FLOAT_EQ(image->color().a, 0.25f);
    EXPECT_FALSE(a->enabled());
    TweenSizeDelta::Begin(o, 0, {9, 9});
    EXPECT_EQ(rect->sizeDelta(), Vec2(9, 9));
}

TEST_F(UiKindsTest, TheTypewriterSplitsWithHalvesToEven) {
    struct Case {
        const char* behaviour;
        const char* to;
        float at;
        const char* shown;
    };
    const Case cases[] = {
        {"factor 0 clears the label", "Hello", 0, ""},
        {"factor 1 shows the whole text without a tag", "Hello", 1, "Hello"},
        {"five characters at 0.5: 2.5 rounds to 2", "Hello", 0.5f, "He<color=#00000000>llo</color>"},
        {"four characters at 0.375: 1.5 rounds to 2", "Abcd", 0.375f, "Ab<color=#00000000>cd</color>"},
        {"four characters at 0.125: 0.5 rounds to 0", "Abcd", 0.125f, "<color=#00000000>Abcd</color>"},
        {"seven characters at 0.5: 3.5 rounds to 4", "Abcdefg", 0.5f, "Abcd<color=#00000000>efg</color>"},
        {"accented letters count once though they take two bytes", "\u00e9t\u00e9s", 0.5f,
         "\u00e9t<color=#00000000>\u00e9s</color>"},
        {"a character outside the basic plane takes two units and is never cut in half", "a\U0001F600b", 0.5f,
         "a<color=#00000000>\U0001F600b</color>"},
        {"it shows once both of its units are reached", "a\U0001F600b", 0.75f,
         "a\U0001F600<color=#00000000>b</color>"},
        {"an empty text stays empty inside the tag", "", 0.5f, "<color=#00000000></color>"},
    };
    auto* o = SceneObject::Create("label");
    auto* label = o->AddComponent<TextLabel>();
    auto* t = AddIdle<TweenText>(o);
    t->animationCurve.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        t->to = c.to;
        t->Sample(c.at, false);
        EXPECT_EQ(label->text(), c.shown);
    }
    EXPECT_EQ(TweenText::Utf16Length("a\U0001F600b\u00e9"), 5);
}

TEST_F(UiKindsTest, TweenTextTurnsRichTextOnWhenEnabledAndCopiesTheLabel) {
    auto* o = SceneObject::Create("label");
    auto* label = o->AddComponent<TextLabel>();
    label->SetRichText(false);
    label->SetText("from the label");
    auto* t = o->AddComponent<TweenText>();
    EXPECT_TRUE(label->richText());
    t->SetEnabled(false);
    label->SetRichText(false);
    t->SetEnabled(true);
    EXPECT_TRUE(label->richText()) << "every time it is enabled";
    t->SetEndToCurrentValue();
    EXPECT_EQ(t->to, "from the label");
    t->to = "kept";
    t->SetStartToCurrentValue();
    EXPECT_EQ(t->to, "kept");

    TweenText* b = TweenText::Begin(o, 2, "typed");
    EXPECT_EQ(b, t);
    EXPECT_EQ(t->to, "typed");
    TweenText::Begin(o, 0, "at once");
    EXPECT_EQ(label->text(), "at once");

    // Without a label nothing is written and nothing breaks.
    auto* bare = SceneObject::Create("bare");
    auto* u = bare->AddComponent<TweenText>();
    u->to = "x";
    u->Sample(0.5f, false);
    u->SetEndToCurrentValue();
    EXPECT_EQ(u->to, "x");
}

TEST_F(UiKindsTest, TheLineSegmentGrowsFromItsPinnedStart) {
    auto* o = SceneObject::Create("line");
    auto* polyline = o->AddComponent<UIPolyline>();
    polyline->points = {UIPointList{}};
    auto* wrapper = o->AddComponent<LineWrapper>();
    wrapper->Reset();
    wrapper->AppendPoints(std::vector<Vec2>{{0, 0}, {100, 0}}, false); // [p0, p1], [p1]

    auto* t = AddIdle<TweenLineSegment>(o);
    t->from = {10, 10};
    t->to = {110, 10};
    const uint64_t before = polyline->meshVersion();
    t->Sample(0, false);
    EXPECT_EQ(wrapper->GetPoint(0), Vec2(10, 10)) << "the start is pinned at from";
    EXPECT_NEAR(wrapper->GetPoint(1).x, 10 + 100 * 0.0001f, 1e-4f) << "0.0001 of the way, never collapsed";
    EXPECT_EQ(wrapper->GetPoint(1).y, 10);
    EXPECT_EQ(wrapper->GetPoint(2), Vec2(100, 0)) << "the lone newest point is not the segment's";
    EXPECT_EQ(polyline->meshVersion(), before + 1) << "one rebuild per sample";

    t->Sample(0.5f, false);
    EXPECT_EQ(wrapper->GetPoint(1), Vec2(60, 10));
    EXPECT_EQ(t->value(), Vec2(60, 10));
    t->animationCurve = Doubling();
    t->Sample(1, false);
    EXPECT_EQ(wrapper->GetPoint(1), Vec2(110, 10)) << "clamped lerp";

    t->Reset();
    EXPECT_EQ(t->from, Vec2(10, 10));
    EXPECT_EQ(t->to, Vec2(110, 10));
    t->SetStartToCurrentValue();
    EXPECT_EQ(t->from, Vec2(110, 10));

    // A line with fewer than two points is left alone; a line without points reads (0, 0).
    wrapper->Clear(false);
    wrapper->AppendPoint({3, 3}, false);
    t->Sample(0.5f, false);
    EXPECT_EQ(wrapper->GetPoint(0), Vec2(3, 3));
    wrapper->Clear(false);
    EXPECT_EQ(t->value(), Vec2(0, 0));

    // Index 0 has no start point: logged once, nothing written.
    wrapper->AppendPoints(std::vector<Vec2>{{0, 0}, {1, 1}}, false);
    t->index = 0;
    t->Sample(0.5f, false);
    t->Sample(0.5f, false);
    EXPECT_EQ(wrapper->GetPoint(0), Vec2(0, 0));
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "TweenLineSegment: index 0"), 1);

    // Without a line wrapper nothing happens.
    auto* bare = SceneObject::Create("bare");
    auto* u = AddIdle<TweenLineSegment>(bare);
    u->Sample(0.5f, false);
    EXPECT_EQ(u->value(), Vec2(0, 0));
}

TEST_F(UiKindsTest, TheShineDrawsANewEndAndDurationWhenASampleLandsOnAnEnd) {
    auto* o = SceneObject::Create("shine");
    auto* shine = o->AddComponent<ShineEffect>();
    auto* t = AddIdle<TweenShinyEffect>(o);
    t->animationCurve.reset();
    t->from = 0;
    t->to = 1;
    t->randomic = true;
    t->randomMaxValueRangeFrom = 2;
    t->randomMaxValueRangeTo = 3;
    t->randomDurationRangeFrom = 4;
    t->randomDurationRangeTo = 5;

    t->Sample(0.5f, false);
    EXPECT_EQ(t->to, 1) << "between the ends nothing is drawn";
    EXPECT_EQ(t->duration, 1);
    EXPECT_FLOAT_EQ(shine->location(), 0.5f);

    t->Sample(1, false);
    EXPECT_FLOAT_EQ(shine->location(), 1) << "the location is written before the draw";
    EXPECT_GE(t->to, 2);
    EXPECT_LE(t->to, 3);
    EXPECT_GE(t->duration, 4);
    EXPECT_LE(t->duration, 5);

    // Draws over many landings stay inside the ranges (both ends included).
    for (int i = 0; i < 200; ++i) {
        t->randomize();
        ASSERT_GE(t->to, 2);
        ASSERT_LE(t->to, 3);
        ASSERT_GE(t->duration, 4);
        ASSERT_LE(t->duration, 5);
    }
    // A range of one value gives that value.
    t->randomMaxValueRangeFrom = t->randomMaxValueRangeTo = 0.5f;
    t->randomize();
    EXPECT_EQ(t->to, 0.5f);

    // Without randomic nothing changes.
    t->randomic = false;
    t->to = 1;
    t->duration = 1;
    t->Sample(0, false);
    EXPECT_EQ(t->to, 1);
    EXPECT_EQ(t->duration, 1);

    // The new duration takes effect at the next update step.
    t->randomic = true;
    t->randomDurationRangeFrom = t->randomDurationRangeTo = 2;
    t->randomMaxValueRangeFrom = t->randomMaxValueRangeTo = 1;
    t->Sample(0, false);
    EXPECT_EQ(t->duration, 2);
    EXPECT_FLOAT_EQ(t->AmountPerDelta(), 0.5f);
}

TEST_F(UiKindsTest, KindsAreRegisteredWithTheirFields) {
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"Tweens.TweenAlpha", {"from", "to", "duration"}},
        {"Tweens.TweenAnchoredPosition", {"from", "to"}},
        {"Tweens.TweenAnchoredSize", {"from", "to", "axis"}},
        {"Tweens.TweenColor", {"from", "to"}},
        {"Tweens.TweenFillAmount", {"from", "to"}},
        {"Tweens.TweenHue", {"from", "to"}},
        {"Tweens.TweenLineSegment", {"from", "to", "index"}},
        {"Tweens.TweenSizeDelta", {"from", "to"}},
        {"Tweens.TweenText", {"to", "method"}},
        {"Tweens.TweenShinyEffect",
         {"shinyEffect", "from", "to", "randomic", "randomMaxValueRangeFrom", "randomMaxValueRangeTo",
          "randomDurationRangeFrom", "randomDurationRangeTo"}},
        {"Tweens.Light", {"color"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TypeInfo* type = TypeRegistry::Get().Find(c.type);
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->create);
        for (const char* f : c.fields)
            EXPECT_NE(type->FindField(f), nullptr) << f;
    }
}

} // namespace
