#pragma once
// ScrollRectEx ("Orvale.Utilities.UI.ScrollRectEx"): a scroll view that hands a drag on to its
// ancestors when it does not scroll in the drag's direction, so scroll views can be nested across
// each other (a vertical list inside a horizontal strip). The choice is made once per drag, at its
// begin, from the first movement: mostly horizontal on a view that does not scroll horizontally,
// or mostly vertical on one that does not scroll vertically, goes to the ancestors; a movement
// exactly diagonal stays with the view. Every ancestor that handles the notification gets it.

#include "engine/ui/scroll_view.h"

namespace Orvale::Utilities::UI {

class ScrollRectEx : public Engine::ScrollView {
public:
    ScrollRectEx() = default;
    ScrollRectEx(const ScrollRectEx& other) : Engine::ScrollView(other) {}

    /// True while the current drag is being handed to the ancestors.
    bool routeToParent = false;

    void OnInitializePotentialDrag(Engine::PointerEvent& event) override;
    void OnBeginDrag(Engine::PointerEvent& event) override;
    void OnDrag(Engine::PointerEvent& event) override;
    void OnEndDrag(Engine::PointerEvent& event) override;

private:
    /// Calls the notification on every handling component of every ancestor, parent first.
    template <class H, class F>
    void DoForParents(F&& call);
};

} // namespace Orvale::Utilities::UI
