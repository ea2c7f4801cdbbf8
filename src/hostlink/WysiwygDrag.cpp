/*
 * Turns the mouse messages of the runtime's SAP window into a drag gesture: WysiwygDrag.
 * ButtonDown picks selection rectangle or move, MouseMove records the path and may switch a move
 * into a resize, and ButtonUp sends the runtime commands that finish it. The block is read back
 * after each command, and m_down, m_current, m_current0 and the selection fields carry the gesture
 * from one message to the next. Every handler ends in Feedback, which builds the outlines from
 * that shared state. The selection outline is a set of polygons kept with the Clipper library
 * under the non-zero rule.
 */
#include "hostlink/WysiwygDrag.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>

namespace tovix::hostlink {
namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

Path toPath(const WysiwygRect &r)
{
    return {IntPoint(r.left, r.top), IntPoint(r.right, r.top), IntPoint(r.right, r.bottom),
            IntPoint(r.left, r.bottom)};
}

Paths toPaths(const WysiwygPolygons &set)
{
    Paths out;
    for (const auto &polygon : set) {
        Path path;
        for (const WysiwygPoint &p : polygon)
            path.emplace_back(p.x, p.y);
        out.push_back(std::move(path));
    }
    return out;
}

WysiwygPolygons fromPaths(const Paths &paths)
{
    WysiwygPolygons out;
    for (const Path &path : paths) {
        std::vector<WysiwygPoint> polygon;
        for (const IntPoint &p : path)
            polygon.push_back({int(p.X), int(p.Y)});
        out.push_back(std::move(polygon));
    }
    return out;
}

WysiwygPolygons clip(const WysiwygPolygons &set, const std::vector<WysiwygRect> &rects,
                     ClipperLib::ClipType type)
{
    ClipperLib::Clipper clipper;
    // Every polygon of the set is a closed subject path; an empty set adds no subject, so a union
    // then yields just the union of the rectangles.
    clipper.AddPaths(toPaths(set), ClipperLib::ptSubject, true);
    Paths clips;
    for (const WysiwygRect &r : rects) {
        // Empty rectangles are skipped so that no zero-area path goes in as a clip.
        if (!r.Empty())
            clips.push_back(toPath(r));
    }
    clipper.AddPaths(clips, ClipperLib::ptClip, true);
    Paths result;
    clipper.Execute(type, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return fromPaths(result);
}

std::vector<WysiwygPoint> rectPolygon(const WysiwygRect &r)
{
    return {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
}

WysiwygRect shifted(WysiwygRect r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace

// Rows are b + 7 pixels apart and columns a; a point goes to the grid position of the cell
// it lies in, rounding at half a step.
WysiwygPoint SnapToGrid(WysiwygPoint p, int a, int b)
{
    const int g = b + 7;
    if (a <= 0 || g <= 0)
        return p; // no grid the runtime could mean
    const int h = g / 2;
    const int c = a / 2;
    // With a = 10 and b = 13: g = 20, h = 10, c = 5, and the point (23, 40) gives x = 10 * ((23 -
    // 10 + 5) / 10 + 1) - 5 = 15 and y = 20 * ((40 - 13 - 3 + 10) / 20) - 10 + 16 = 26.
    return {a * ((p.x - a + c) / a + 1) - c, g * ((p.y - b - 3 + h) / g) - h + b + 3};
}

WysiwygPolygons UniteRect(const WysiwygPolygons &set, const WysiwygRect &r)
{
    return clip(set, {r}, ClipperLib::ctUnion);
}

WysiwygPolygons SubtractRect(const WysiwygPolygons &set, const WysiwygRect &r)
{
    return clip(set, {r}, ClipperLib::ctDifference);
}

bool PolygonsContain(const WysiwygPolygons &set, WysiwygPoint p)
{
    // Non-zero rule: outer polygons wind one way, holes the other.
    int winding = 0;
    const IntPoint point(p.x, p.y);
    for (const Path &path : toPaths(set)) {
        // PointInPolygon answers -1 for a point on an edge, so edge points count as inside like
        // interior ones.
        if (ClipperLib::PointInPolygon(point, path) != 0)
            winding += ClipperLib::Orientation(path) ? 1 : -1;
    }
    return winding != 0;
}

WysiwygDrag::WysiwygDrag(LinkBlock &block, WysiwygRuntime &runtime)
    : m_block(block), m_runtime(runtime)
{}

WysiwygDrag::~WysiwygDrag() = default;

void WysiwygDrag::Reset()
{
    m_gesture = Gesture::None;
    m_selectionRect = {};
    m_selection.clear();
    m_selectedRects.clear();
    m_resize = false;
    m_several = false;
}

WysiwygRect WysiwygDrag::CurrentElementRect() const
{
    const BlockPoint p = m_block.elementTopLeft();
    // The scroll fields stay 0, so this is the block position unchanged.
    const int x = p.x - m_scrollX, y = p.y - m_scrollY;
    const int w = std::clamp(m_block.elementWidth(), 0, 0x7FFF);
    const int h = std::clamp(m_block.elementHeight(), 0, 0x7FFF);
    // One pixel of margin on each side. Top-left (10, 20), width 30 and height 40 give {9, 19, 41,
    // 61}.
    return {x - 1, y - 1, x + w + 1, y + h + 1};
}

void WysiwygDrag::SendPoint(platform::LParam code, WysiwygPoint p)
{
    m_runtime.SendCommand(PackPoint(p.x, p.y), code);
}

WysiwygPoint WysiwygDrag::Snapped(WysiwygPoint p) const
{
    if (m_block.noGridSnap())
        return p;
    return SnapToGrid(p, m_block.gridStepX(), m_block.gridStepY());
}

bool WysiwygDrag::OnResizeHandle(WysiwygPoint p) const
{
    const WysiwygRect e = CurrentElementRect();
    // Because the rectangle has a one-pixel margin, right - 1 and bottom - 1 are x + width and y +
    // height of the element.
    const int cx = e.right - 1, cy = e.bottom - 1; // the element's outer corner
    // With kHandleSize 7 the handle spans corner - 3 to corner + 3. A corner at (40, 60) gives
    // {37, 57, 44, 64}.
    const WysiwygRect handle{cx - kHandleSize / 2, cy - kHandleSize / 2,
                             cx - kHandleSize / 2 + kHandleSize,
                             cy - kHandleSize / 2 + kHandleSize};
    return handle.Contains(p);
}

WysiwygFeedback WysiwygDrag::ButtonDown(WysiwygPoint p)
{
    m_down = m_current = p;
    m_resize = false;
    m_block.setDragMoved(false);
    // Scroll positions cannot be read from another process's window here: they stay 0.

    if (!m_selectionRect.Contains(p) && !PolygonsContain(m_selection, p)) {
        m_selectionRect = {};
        SendPoint(2, p); // the runtime hit-tests and fills the selection fields
    }
    // Read after the hit test so the rectangle is that of the element the press landed on.
    m_current0 = CurrentElementRect();
    if (m_block.hitTestResult() == 0) {
        m_gesture = Gesture::SelectionRect;
        if (!PolygonsContain(m_selection, p)) {
            m_selectionRect = {};
            m_selection.clear();
            m_selectedRects.clear();
        }
    } else {
        m_gesture = Gesture::Move;
    }
    // Only a move that starts with a selection rectangle and its stored element rectangles moves
    // several elements.
    m_several = m_gesture == Gesture::Move && !m_selectionRect.Empty() && !m_selectedRects.empty();
    return Feedback(true);
}

std::optional<WysiwygFeedback> WysiwygDrag::MouseMove(WysiwygPoint p)
{
    if (m_gesture == Gesture::None || p == m_down)
        return std::nullopt;
    // The handle is checked only on the first real move, with the down point, so a press that
    // begins as a move becomes a resize before anything has moved.
    if (m_gesture == Gesture::Move && !m_resize && !m_block.dragMoved() && OnResizeHandle(m_down)) {
        m_resize = true;
        SendPoint(2, m_down); // the handle's element becomes the current one
        // The rectangle is taken again because code 2 may have made another element current.
        m_current0 = CurrentElementRect();
    }
    m_current = p;
    // The block keeps the mouse position as 16-bit values, so coordinates outside that range wrap.
    m_block.setLastMouse({std::int16_t(p.x), std::int16_t(p.y)});
    m_block.setDragMoved(true);
    return Feedback(false);
}

WysiwygFeedback WysiwygDrag::ButtonUp(WysiwygPoint p)
{
    const Gesture gesture = m_gesture;
    // Cleared first, so every Feedback below shows only the selection outline.
    m_gesture = Gesture::None;
    if (gesture == Gesture::None)
        return Feedback(false);
    m_current = p;
    if (p == m_down) { // a click
        if (m_block.hitTestResult() == 0)
            m_selectionRect = {};
        m_resize = false;
        return Feedback(false);
    }
    // Without a MouseMove that changed the point, the runtime was never told of a drag and nothing
    // is sent.
    if (!m_block.dragMoved())
        return Feedback(false);
    m_block.setDragMoved(false);

    const int dx = p.x - m_down.x, dy = p.y - m_down.y;
    if (gesture == Gesture::SelectionRect) {
        // The selection is kept after this, unlike after a move.
        SelectElementsInRect();
        return Feedback(false);
    }
    if (!m_selectionRect.Empty() && !m_resize) {
        MoveSeveral();
    } else if (m_resize) {
        // Only permitted axes take the delta. A 30 by 40 element dragged by (5, -50) with both
        // axes allowed gives h = -10, and no resize is sent.
        const int h = m_block.elementHeight() + (m_block.heightResizable() ? dy : 0);
        const int w = m_block.elementWidth() + (m_block.widthResizable() ? dx : 0);
        if (w >= 0 && h >= 0)
            m_runtime.SendCommand(PackPoint(w, h), 4);
        m_resize = false;
        m_runtime.SendCommand(0, 8);
    } else {
        const BlockPoint at = m_block.elementTopLeft();
        // A single element moves by the raw delta without grid snapping. Only moves of several
        // elements snap.
        SendPoint(3, {at.x + dx, at.y + dy});
        m_runtime.SendCommand(0, 8);
    }
    // The elements stand elsewhere now: the old outlines mean nothing any more.
    m_selectionRect = {};
    m_selection.clear();
    m_selectedRects.clear();
    m_several = false;
    return Feedback(false);
}

void WysiwygDrag::SelectElementsInRect()
{
    // The corners are ordered so that a drag up or left still gives a non-empty rectangle.
    m_selectionRect = {std::min(m_down.x, m_current.x), std::min(m_down.y, m_current.y),
                       std::max(m_down.x, m_current.x), std::max(m_down.y, m_current.y)};
    SendPoint(5, {m_selectionRect.left, m_selectionRect.top});
    SendPoint(6, {m_selectionRect.right, m_selectionRect.bottom});
    // A negative count from the block reads as none, and more than kMaxSelectedElements is cut.
    const int count = std::clamp(m_block.selectedCount(), 0, kMaxSelectedElements);
    std::vector<WysiwygRect> rects;
    for (int i = 0; i < count; ++i) {
        // Code 7 makes element i current, so CurrentElementRect then reads that element's
        // rectangle.
        m_runtime.SendCommand(platform::WParam(i), 7);
        rects.push_back(CurrentElementRect());
    }
    // Only the first kMaxElementOutlines rectangles are kept for move outlines, but the union
    // below covers all of them.
    m_selectedRects.assign(
        rects.begin(), rects.begin() + std::min<std::size_t>(rects.size(), kMaxElementOutlines));
    m_selection = clip({}, rects, ClipperLib::ctUnion);
}

void WysiwygDrag::MoveSeveral()
{
    const int dx = m_current.x - m_down.x, dy = m_current.y - m_down.y;
    const WysiwygRect r = m_selectionRect;
    auto sendRect = [&] {
        SendPoint(5, {r.left, r.top});
        SendPoint(6, {r.right, r.bottom});
    };
    // The selection rectangle goes out first and again after each code 7, as the runtime receives
    // it in the sequence below.
    sendRect();
    const int count = std::clamp(m_block.selectedCount(), 0, kMaxSelectedElements);
    for (int i = 0; i < count; ++i) {
        m_runtime.SendCommand(platform::WParam(i), 7);
        sendRect();
    }
    // The second pass moves each element to its own top-left plus the delta, snapped to the grid
    // unless the block forbids it. Code 8 closes the whole move.
    for (int i = 0; i < count; ++i) {
        m_runtime.SendCommand(platform::WParam(i), 7);
        const BlockPoint at = m_block.elementTopLeft();
        SendPoint(3, Snapped({at.x + dx, at.y + dy}));
        sendRect();
    }
    m_runtime.SendCommand(0, 8);
}

std::vector<WysiwygRect> WysiwygDrag::MovingRects() const
{
    if (m_several)
        return m_selectedRects;
    // One element moves alone: its outline is the rectangle taken at the button-down (or at the
    // switch to resize).
    return {m_current0};
}

WysiwygFeedback WysiwygDrag::Feedback(bool buttonDown) const
{
    WysiwygFeedback f;
    f.buttonDown = buttonDown;
    for (const auto &polygon : m_selection)
        f.outlines.push_back({OutlineKind::SelectedElements, polygon});
    // The point counts as moved only while a gesture runs and the pointer is away from the down
    // point.
    const bool moved = m_gesture != Gesture::None && m_current != m_down;
    if (m_gesture == Gesture::SelectionRect && moved) {
        const WysiwygRect r{std::min(m_down.x, m_current.x), std::min(m_down.y, m_current.y),
                            std::max(m_down.x, m_current.x), std::max(m_down.y, m_current.y)};
        f.outlines.push_back({OutlineKind::SelectionRect, rectPolygon(r)});
    } else if (m_gesture == Gesture::Move && !moved) {
        for (const WysiwygRect &r : MovingRects())
            f.outlines.push_back({OutlineKind::Element, rectPolygon(r)});
    } else if (m_gesture == Gesture::Move) {
        const int dx = m_current.x - m_down.x, dy = m_current.y - m_down.y;
        std::vector<WysiwygRect> rects;
        if (m_resize) {
            WysiwygRect r = m_current0;
            if (m_block.widthResizable())
                r.right = std::max(r.left, r.right + dx);
            if (m_block.heightResizable())
                r.bottom = std::max(r.top, r.bottom + dy);
            rects.push_back(r);
        } else {
            for (const WysiwygRect &r : MovingRects()) {
                // Where the element's corner lands, as the drop will put it.
                WysiwygPoint at{r.left + 1 + dx, r.top + 1 + dy};
                if (m_several)
                    at = Snapped(at);
                rects.push_back(shifted(r, at.x - r.left - 1, at.y - r.top - 1));
            }
        }
        for (const WysiwygRect &r : rects) {
            f.outlines.push_back({OutlineKind::MovingOuter, rectPolygon(r)});
            // The inner outline is drawn only when the rectangle is wider and taller than 2
            // pixels, so the inset rectangle is not empty.
            if (r.right - r.left > 2 && r.bottom - r.top > 2)
                f.outlines.push_back(
                    {OutlineKind::MovingInner,
                     rectPolygon({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1})});
        }
    }
    return f;
}

} // namespace tovix::hostlink
