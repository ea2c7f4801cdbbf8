// The WYSIWYG drag gestures as a model: mouse messages in, runtime commands and outlines
// out, no widget anywhere.
//
// The runtime forwards its SAP window's button-down, mouse-move and button-up messages
// with the point in client pixels. WysiwygDrag turns them into the runtime commands of the
// gesture (through WysiwygRuntime: lParam 2 hit test, 3 move, 4 resize, 5 / 6 selection
// rectangle, 7 current element, 8 finished) and into the outlines to show (WysiwygFeedback).
// What the runtime answers about elements it leaves in the block, which this model reads:
// the hit-test byte (23756), the current element's position and size (23716, 23760 /
// 23764), the grid steps (23776 / 23780), the resize permissions (24304 / 24308), the number
// of selected elements (24312) and the no-snap flag (24328). It writes the last mouse
// position (23724) and the moved flag (23728).
//
// Gestures: a drag from a spot with no selected element opens a selection rectangle; a drag
// from a selected element moves it (or every element of the selection rectangle); a drag
// from the bottom-right corner of the current element (its resize handle, a square of
// kHandleSize pixels around that corner) resizes it. Moves of several elements snap to the
// screen grid unless the runtime says not to. The outline of the selected elements is a set
// of polygons, the union of the element rectangles under the non-zero rule (SubtractRect
// takes a rectangle out of such a set; no gesture here needs it yet).
//
// Not here (the platform cannot do them for another process's window): scroll positions
// read as 0 and the cursor is not confined to the window.
//
// One thread uses an instance (the WYSIWYG message thread).
#pragma once

#include "hostlink/LinkBlock.h"
#include "hostlink/WysiwygScripts.h"

#include <optional>
#include <vector>

namespace tovix::hostlink {

// Most element outlines drawn while moving; the outline of the selection is drawn whole.
constexpr int kMaxElementOutlines = 16;
// Most selected elements asked about after a selection rectangle (a runtime reporting more
// is taken at this many).
constexpr int kMaxSelectedElements = 1024;
constexpr int kHandleSize = 7; // pixels, centred on the element's bottom-right corner

// Grid snapping of a client point with column width a and row height b (all divisions
// truncate toward zero): see the rules in WysiwygDrag.cpp.
WysiwygPoint SnapToGrid(WysiwygPoint p, int columnWidth, int rowHeight);

// The polygons of a set of rectangles and of their union / difference (non-zero rule).
using WysiwygPolygons = std::vector<std::vector<WysiwygPoint>>;
WysiwygPolygons UniteRect(const WysiwygPolygons &set, const WysiwygRect &r);
WysiwygPolygons SubtractRect(const WysiwygPolygons &set, const WysiwygRect &r);
bool PolygonsContain(const WysiwygPolygons &set, WysiwygPoint p);

class WysiwygDrag
{
public:
    WysiwygDrag(LinkBlock &block, WysiwygRuntime &runtime);
    ~WysiwygDrag();

    // Each returns the feedback to show after the message; a move that changes nothing
    // (no gesture, or back at the down point) returns none.
    WysiwygFeedback ButtonDown(WysiwygPoint p);
    std::optional<WysiwygFeedback> MouseMove(WysiwygPoint p);
    WysiwygFeedback ButtonUp(WysiwygPoint p);

    // A new mode starts: nothing selected.
    void Reset();

    // The state, for tests and the diagnostic window.
    const WysiwygRect &SelectionRect() const { return m_selectionRect; }
    const WysiwygPolygons &SelectionOutline() const { return m_selection; }
    bool Resizing() const { return m_resize; }

    // The rectangle outlined for the current element (position and size from the block):
    // one pixel larger than the element on each side.
    WysiwygRect CurrentElementRect() const;

private:
    enum class Gesture { None, SelectionRect, Move };

    WysiwygFeedback Feedback(bool buttonDown) const;
    void SendPoint(platform::LParam code, WysiwygPoint p);
    WysiwygPoint Snapped(WysiwygPoint p) const;
    bool OnResizeHandle(WysiwygPoint p) const;
    std::vector<WysiwygRect> MovingRects() const;
    void SelectElementsInRect();
    void MoveSeveral();

    LinkBlock &m_block;
    WysiwygRuntime &m_runtime;
    Gesture m_gesture = Gesture::None;
    WysiwygPoint m_down, m_current;
    WysiwygRect m_selectionRect;              // empty: none
    WysiwygPolygons m_selection;              // the outline of the selected elements
    std::vector<WysiwygRect> m_selectedRects; // up to kMaxElementOutlines, for the move
    WysiwygRect m_current0;                   // the current element's rectangle at the button-down
    bool m_several = false;                   // the move takes every element of the selection
    bool m_resize = false;
    int m_scrollX = 0, m_scrollY = 0; // of the SAP window at the button-down: read as 0 here
};

} // namespace tovix::hostlink
