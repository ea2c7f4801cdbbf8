// The drag model as data: mouse points in, runtime commands and outlines out. A small
// fake screen plays the runtime's part (hit test, selection rectangle, current element).
#include "hostlink/WysiwygDrag.h"

#include "WysiwygFakes.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tovix::hostlink;
using tovix::testing::FakeRuntime;
using Command = FakeRuntime::Command;
using Commands = std::vector<Command>;

namespace {

// A screen element in pixels, with flags for whether the runtime lets its width and height change.
struct Element
{
    int x, y, w, h;
    bool growWidth = true, growHeight = true;
};

// The runtime's side: answers 2 (hit test), 5 / 6 (selection rectangle) and 7 (current
// element) through the block, as the runtime does.
class FakeScreen
{
public:
    // Answers go into the same block the drag under test reads, which is why the fixture builds
    // this screen over its own block.
    FakeScreen(LinkBlock &block, std::vector<Element> elements)
        : m_block(block), m_elements(std::move(elements))
    {}
    // When 0 or more, this count is written to the block in place of the real selection size.
    std::int32_t reportedCount = -1; // reported instead of the real selection size

    // The command's argument carries a packed point; for code 7 it carries a selection index
    // instead.
    void Answer(const Command &c)
    {
        const WysiwygPoint p = UnpackPoint(c.argument);
        switch (c.code) {
        case 2: {
            // A miss clears the selection. A hit on an element outside the selection selects only
            // that one, but a hit inside the selection keeps it, so a drag that starts there moves
            // every selected element.
            const int hit = At(p);
            if (hit < 0) {
                m_selected.clear();
            } else if (std::find(m_selected.begin(), m_selected.end(), hit) == m_selected.end()) {
                m_selected = {hit};
            }
            if (hit >= 0)
                MakeCurrent(hit);
            m_block.setHitTestResult(hit >= 0);
            break;
        }
        case 5:
            // Code 5 only stores the rectangle's first corner; code 6 then selects each element
            // lying wholly between that corner and its own point.
            m_corner = p;
            break;
        case 6:
            m_selected.clear();
            for (int i = 0; i < int(m_elements.size()); ++i) {
                const Element &e = m_elements[std::size_t(i)];
                if (e.x >= m_corner.x && e.y >= m_corner.y && e.x + e.w <= p.x && e.y + e.h <= p.y)
                    m_selected.push_back(i);
            }
            m_block.setHitTestResult(!m_selected.empty());
            break;
        case 7:
            // Code 7 makes the indexed selected element current and returns early, so it leaves
            // the selected count in the block untouched; an index past the selection does nothing.
            if (c.argument < m_selected.size())
                MakeCurrent(m_selected[c.argument]);
            return;
        default:
            return;
        }
        // After codes 2, 5 and 6, the selection size (or reportedCount) goes to the block, where
        // the drag reads how many elements to ask about.
        m_block.setSelectedCount(reportedCount >= 0 ? reportedCount
                                                    : std::int32_t(m_selected.size()));
    }

private:
    int At(WysiwygPoint p) const
    {
        // The search runs from the last element down, so where elements overlap the one added last
        // is hit; right and bottom edges are outside.
        for (int i = int(m_elements.size()) - 1; i >= 0; --i) {
            const Element &e = m_elements[std::size_t(i)];
            if (p.x >= e.x && p.x < e.x + e.w && p.y >= e.y && p.y < e.y + e.h)
                return i;
        }
        return -1;
    }
    // Writes the element's corner, size and resize flags to the block, which is where the drag
    // learns the current element's geometry.
    void MakeCurrent(int i)
    {
        const Element &e = m_elements[std::size_t(i)];
        m_block.setElementTopLeft({std::int16_t(e.x), std::int16_t(e.y)});
        m_block.setElementSize(e.w, e.h);
        m_block.setResizable(e.growWidth, e.growHeight);
    }

    LinkBlock &m_block;
    std::vector<Element> m_elements;
    std::vector<int> m_selected;
    WysiwygPoint m_corner;
};

// Builds the command the drag is expected to send with a packed point, for comparison with what
// FakeRuntime recorded.
Command At(int code, int x, int y)
{
    return {PackPoint(x, y), code};
}
Command Index(int i)
{
    // Code 7 with a selection index as its argument.
    return {tovix::platform::WParam(i), 7};
}

std::vector<WysiwygPoint> Box(int l, int t, int r, int b)
{
    // The four corners in order from top-left, clockwise, the order the outlines are compared in.
    return {{l, t}, {r, t}, {r, b}, {l, b}};
}

std::vector<Outline> OfKind(const WysiwygFeedback &f, OutlineKind kind)
{
    std::vector<Outline> out;
    for (const Outline &o : f.outlines) {
        if (o.kind == kind)
            out.push_back(o);
    }
    return out;
}

class WysiwygDragTest : public ::testing::Test
{
protected:
    // The block works over a plain byte buffer of the layout's size. The grid step (9, 15) is set
    // before any test runs.
    WysiwygDragTest() : m_bytes(layout::kBlockSize), m_block(m_bytes.data())
    {
        m_block.setGridStep(9, 15);
    }
    void Screen(std::vector<Element> elements)
    {
        // The runtime's answer goes through m_screen, so each test must call Screen before it
        // sends anything.
        m_screen = std::make_unique<FakeScreen>(m_block, std::move(elements));
        m_runtime.answer = [this](const Command &c) { m_screen->Answer(c); };
    }
    // Button down at from, moves in two steps, button up at to; returns the last move's
    // feedback.
    WysiwygFeedback Drag(WysiwygPoint from, WysiwygPoint to)
    {
        // The halfway move makes the gesture a real drag before the final move, whose feedback is
        // returned (empty feedback if none). The button-up feedback is kept in m_last.
        m_drag.ButtonDown(from);
        m_drag.MouseMove({(from.x + to.x) / 2, (from.y + to.y) / 2});
        const auto f = m_drag.MouseMove(to);
        m_last = m_drag.ButtonUp(to);
        return f.value_or(WysiwygFeedback{});
    }

    std::vector<std::uint8_t> m_bytes;
    LinkBlock m_block;
    FakeRuntime m_runtime;
    std::unique_ptr<FakeScreen> m_screen;
    WysiwygDrag m_drag{m_block, m_runtime};
    WysiwygFeedback m_last;
};

// Two fields side by side on one row and a third far off, outside every rectangle the tests draw.
const std::vector<Element> kTwoFields{{10, 10, 30, 10}, {50, 10, 30, 10}, {200, 200, 30, 10}};

} // namespace

TEST(WysiwygSnap, GridFormulas)
{
    // Columns a = 9 wide, rows b = 15 high (row step 22): x -> 9k - 4, y -> 22k + 7.
    struct Case
    {
        WysiwygPoint in, out;
        int a = 9, b = 15;
    } cases[] = {
        {{30, 40}, {23, 29}},        {{70, 40}, {68, 29}}, {{0, 0}, {5, 7}},
        {{13, 28}, {5, 7}},          {{14, 29}, {14, 29}}, {{-20, -30}, {-13, -15}},
        {{30, 40}, {30, 40}, 0, 15}, // no column width: no grid
        {{30, 40}, {30, 40}, 9, -7}, // no row step
    };
    for (const auto &c : cases) {
        const WysiwygPoint got = SnapToGrid(c.in, c.a, c.b);
        EXPECT_EQ(got, c.out) << c.in.x << "," << c.in.y << " -> " << got.x << "," << got.y;
    }
}

TEST_F(WysiwygDragTest, SelectionRectangleAsksForEachSelectedElement)
{
    Screen(kTwoFields);
    // The drag starts on an empty spot, so the hit test misses and the gesture becomes a selection
    // rectangle. Codes 5 and 6 select fields 0 and 1, and one code 7 follows for each selected
    // field.
    const WysiwygFeedback moving = Drag({5, 5}, {90, 30});
    EXPECT_EQ(OfKind(moving, OutlineKind::SelectionRect),
              (std::vector<Outline>{{OutlineKind::SelectionRect, Box(5, 5, 90, 30)}}));
    EXPECT_EQ(m_runtime.sent,
              (Commands{At(2, 5, 5), At(5, 5, 5), At(6, 90, 30), Index(0), Index(1)}));
    EXPECT_EQ(m_drag.SelectionRect(), (WysiwygRect{5, 5, 90, 30}));
    // Two separate outlines, one pixel around each field, drawn dotted red.
    const auto outline = OfKind(m_last, OutlineKind::SelectedElements);
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_EQ(m_drag.SelectionOutline().size(), 2u);
    // (79, 19) is the last pixel of the second field and (45, 15) the gap between the fields, so
    // the outline is two separate pieces.
    EXPECT_TRUE(PolygonsContain(m_drag.SelectionOutline(), {10, 10}));
    EXPECT_TRUE(PolygonsContain(m_drag.SelectionOutline(), {79, 19}));
    EXPECT_FALSE(PolygonsContain(m_drag.SelectionOutline(), {45, 15}));
    EXPECT_TRUE(WysiwygOutlineStyle(outline[0].kind).dotted);
    EXPECT_EQ(m_block.lastMouse(), (BlockPoint{90, 30}));
    EXPECT_FALSE(m_block.dragMoved()); // cleared at the button-up
}

TEST_F(WysiwygDragTest, MovingSeveralSnapsEachToTheGrid)
{
    Screen(kTwoFields);
    Drag({5, 5}, {90, 30});
    m_runtime.sent.clear();
    // From inside the selection: no new hit test; the move takes both fields.
    const WysiwygFeedback moving = Drag({15, 15}, {35, 45});
    const auto outer = OfKind(moving, OutlineKind::MovingOuter);
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_EQ(outer[0].points, Box(22, 28, 54, 40)); // field 1's corner snapped to (23, 29)
    EXPECT_EQ(OfKind(moving, OutlineKind::MovingInner).size(), 2u);
    const Command a5 = At(5, 5, 5), a6 = At(6, 90, 30);
    EXPECT_EQ(m_runtime.sent, (Commands{a5,
                                        a6,
                                        Index(0),
                                        a5,
                                        a6,
                                        Index(1),
                                        a5,
                                        a6,
                                        Index(0),
                                        At(3, 23, 29),
                                        a5,
                                        a6,
                                        Index(1),
                                        At(3, 68, 29),
                                        a5,
                                        a6,
                                        {0, 8}}));
    EXPECT_TRUE(m_drag.SelectionRect().Empty());
    EXPECT_TRUE(m_last.outlines.empty());

    // The runtime may switch the grid off.
    m_block.setNoGridSnap(true);
    Drag({5, 5}, {90, 30});
    m_runtime.sent.clear();
    Drag({15, 15}, {35, 45});
    // With snapping off, index 9 is field 0's code 3, and it carries the unsnapped (30, 40).
    EXPECT_EQ(m_runtime.sent[8 + 1], At(3, 30, 40));
}

TEST_F(WysiwygDragTest, OneElementMovesWithoutSnapping)
{
    Screen(kTwoFields);
    // A single element moves by (11, 22) to (21, 32) with no snap. Its outer outline lies one
    // pixel outside, from (20, 31) to (52, 43).
    const WysiwygFeedback moving = Drag({15, 15}, {26, 37});
    EXPECT_EQ(m_runtime.sent, (Commands{At(2, 15, 15), At(3, 21, 32), {0, 8}}));
    EXPECT_EQ(OfKind(moving, OutlineKind::MovingOuter)[0].points, Box(20, 31, 52, 43));
    const OutlineStyle outer = WysiwygOutlineStyle(OutlineKind::MovingOuter);
    EXPECT_EQ((std::array<int, 3>{outer.red, outer.green, outer.blue}),
              (std::array<int, 3>{147, 178, 208}));
}

TEST_F(WysiwygDragTest, ResizeChangesOnlyWhatTheElementAllows)
{
    struct Case
    {
        const char *name;
        bool growWidth, growHeight;
        Commands expected;
    } cases[] = {
        {"height only", false, true, {At(2, 39, 19), At(2, 39, 19), At(4, 30, 30), {0, 8}}},
        {"width only", true, false, {At(2, 39, 19), At(2, 39, 19), At(4, 45, 10), {0, 8}}},
        {"both", true, true, {At(2, 39, 19), At(2, 39, 19), At(4, 45, 30), {0, 8}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Screen({{10, 10, 30, 10, c.growWidth, c.growHeight}});
        m_runtime.sent.clear();
        // Down on the bottom-right corner (the handle), 15 right and 20 down.
        const WysiwygFeedback f = Drag({39, 19}, {54, 39});
        EXPECT_EQ(m_runtime.sent, c.expected);
        const auto outer = OfKind(f, OutlineKind::MovingOuter);
        ASSERT_EQ(outer.size(), 1u);
        EXPECT_EQ(outer[0].points, Box(9, 9, c.growWidth ? 56 : 41, c.growHeight ? 41 : 21));
        EXPECT_FALSE(m_drag.Resizing());
    }
    // Shrinking below nothing sends no size at all.
    Screen({{10, 10, 30, 10}});
    m_runtime.sent.clear();
    // A drag to (0, 0) would make the size negative, so no code 4 is sent, only the two hit tests
    // and the end command.
    Drag({39, 19}, {0, 0});
    EXPECT_EQ(m_runtime.sent, (Commands{At(2, 39, 19), At(2, 39, 19), {0, 8}}));
}

TEST_F(WysiwygDragTest, ClickOnAnEmptySpotForgetsTheSelection)
{
    Screen(kTwoFields);
    Drag({5, 5}, {90, 30});
    ASSERT_FALSE(m_drag.SelectionRect().Empty());
    m_runtime.sent.clear();
    const WysiwygFeedback down = m_drag.ButtonDown({300, 300});
    EXPECT_TRUE(down.buttonDown);
    const WysiwygFeedback up = m_drag.ButtonUp({300, 300});
    // Only a hit test goes out: the miss clears the selection, and no corner or index commands
    // follow.
    EXPECT_EQ(m_runtime.sent, (Commands{At(2, 300, 300)}));
    EXPECT_TRUE(m_drag.SelectionRect().Empty());
    EXPECT_TRUE(m_drag.SelectionOutline().empty());
    EXPECT_TRUE(up.outlines.empty());
    // A move back onto the down point and stray moves without a button do nothing.
    EXPECT_FALSE(m_drag.MouseMove({1, 1}).has_value());
}

TEST_F(WysiwygDragTest, SixteenElementsOnTopOfEachOtherAndAMillionSelected)
{
    // Sixteen equal elements at one spot; the rectangle selects all 16, so 3 commands plus one
    // code 7 each are sent.
    Screen(std::vector<Element>(16, Element{40, 40, 20, 10}));
    Drag({30, 30}, {100, 100});
    EXPECT_EQ(m_runtime.sent.size(), 3u + 16u);
    ASSERT_EQ(m_drag.SelectionOutline().size(), 1u);
    auto polygon = m_drag.SelectionOutline()[0];
    std::sort(polygon.begin(), polygon.end(),
              [](auto a, auto b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); });
    // The union of the stacked elements is one outline, one pixel around 40..60 by 40..50; its
    // corners are sorted because their order is not fixed.
    EXPECT_EQ(polygon, (std::vector<WysiwygPoint>{{39, 39}, {39, 51}, {61, 39}, {61, 51}}));
    const WysiwygFeedback moving = Drag({45, 45}, {55, 65});
    // Moving all 16 draws no more than kMaxElementOutlines outer outlines.
    EXPECT_EQ(OfKind(moving, OutlineKind::MovingOuter).size(), std::size_t(kMaxElementOutlines));

    // A runtime that reports a million selected elements is asked about a bounded number.
    m_screen->reportedCount = 1000000;
    m_runtime.sent.clear();
    Drag({30, 30}, {100, 100});
    EXPECT_EQ(m_runtime.sent.size(), 3u + std::size_t(kMaxSelectedElements));
}

TEST(WysiwygPolygons, UnionAndDifferenceFollowTheNonZeroRule)
{
    // Overlapping rectangles merge into one polygon; a subtracted rectangle inside it leaves a
    // hole, and subtracting the whole area leaves an empty set.
    WysiwygPolygons set = UniteRect({}, {0, 0, 10, 10});
    set = UniteRect(set, {5, 0, 20, 10}); // overlapping: one outline
    ASSERT_EQ(set.size(), 1u);
    EXPECT_TRUE(PolygonsContain(set, {15, 5}));
    set = SubtractRect(set, {8, 3, 12, 7}); // a hole
    EXPECT_FALSE(PolygonsContain(set, {10, 5}));
    EXPECT_TRUE(PolygonsContain(set, {2, 5}));
    set = SubtractRect(set, {0, 0, 20, 10});
    EXPECT_TRUE(set.empty());
}
