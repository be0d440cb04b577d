// The grid layout group: children in cells row by row from the upper left, only the living
// active ones, and the group's own height fitted to its rows when asked.

#include "engine/ui/grid_layout_group.h"

#include "ui_test_support.h"

namespace Engine::UITest {
namespace {

class GridLayoutGroupTest : public UIFixture {
protected:
    GridLayoutGroupTest() {
        display().SetResolution({800, 600});
        canvas = MakeCanvas();
        content = MakeRect(canvas->sceneObject(), "Content", {0, 0}, {300, 40});
        content->SetAnchors({0, 1}, {0, 1});
        content->SetPivot({0, 1});
        grid = content->sceneObject().AddComponent<GridLayoutGroup>();
        grid->SetCellSize({80, 40});
        grid->SetSpacing({10, 5});
        grid->SetConstraintCount(3);
    }

    UIRect* Child(const std::string& name) { return MakeRect(content->sceneObject(), name, {500, 500}, {7, 7}); }

    Canvas* canvas = nullptr;
    UIRect* content = nullptr;
    GridLayoutGroup* grid = nullptr;
};

TEST_F(GridLayoutGroupTest, ChildrenFillRowsFromTheUpperLeftInSiblingOrder) {
    std::vector<UIRect*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(Child("Cell" + std::to_string(i)));
    canvas->UpdateLayout();
    struct Row {
        int index;
        Vec2 position;
    } rows[] = {
        {0, {40, -20}},   // first cell, its centre half a cell in from the upper-left corner
        {2, {220, -20}},  // the third fills the row
        {3, {40, -65}},   // the fourth starts the next row, one cell and one gap lower
        {4, {130, -65}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("cell " + std::to_string(row.index));
        EXPECT_EQ(cells[row.index]->anchoredPosition(), row.position);
        EXPECT_EQ(cells[row.index]->sizeDelta(), (Vec2{80, 40}));
    }
}

TEST_F(GridLayoutGroupTest, InactiveAndDyingChildrenTakeNoCellAndTheHeightFollowsTheRows) {
    UIRect* gone = Child("Gone");
    UIRect* hidden = Child("Hidden");
    UIRect* first = Child("First");
    hidden->sceneObject().SetActive(false);
    Destroy(&gone->sceneObject());
    canvas->UpdateLayout();
    EXPECT_EQ(first->anchoredPosition(), (Vec2{40, -20}));
    EXPECT_EQ(content->rect().height, 40) << "the height is left alone unless asked";

    grid->SetFitHeight(true);
    grid->SetPadding(4, 6, 8);
    struct Case {
        int children;
        float height;
    } cases[] = {
        {1, 6 + 40 + 8},          // one row
        {3, 6 + 40 + 8},          // still one full row
        {4, 6 + 40 + 5 + 40 + 8}, // a second row and the gap before it
        {7, 6 + 3 * 40 + 2 * 5 + 8},
    };
    int made = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.children) + " children");
        for (; made < c.children; ++made)
            Child("More" + std::to_string(made));
        canvas->UpdateLayout();
        EXPECT_EQ(content->rect().height, c.height);
        EXPECT_EQ(first->anchoredPosition(), (Vec2{44, -26}));
    }
    Step(); // the destroyed child goes; nothing moves
    canvas->UpdateLayout();
    EXPECT_EQ(first->anchoredPosition(), (Vec2{44, -26}));
    EXPECT_EQ(content->rect().height, 6 + 3 * 40 + 2 * 5 + 8);
}

TEST_F(GridLayoutGroupTest, CentredRowsStayBalancedWhenACellIsHidden) {
    grid->SetCenterRows(true);
    UIRect* ok = Child("Ok");
    UIRect* cancel = Child("Cancel");
    grid->SetConstraintCount(2);
    canvas->UpdateLayout();
    // The group is 300 wide: two cells of 80 and a gap of 10 leave 65 on each side.
    EXPECT_EQ(ok->anchoredPosition(), (Vec2{105, -20}));
    EXPECT_EQ(cancel->anchoredPosition(), (Vec2{195, -20}));
    cancel->sceneObject().SetActive(false);
    canvas->UpdateLayout();
    EXPECT_EQ(ok->anchoredPosition(), (Vec2{150, -20})) << "a lone cell sits in the middle";
}

} // namespace
} // namespace Engine::UITest
