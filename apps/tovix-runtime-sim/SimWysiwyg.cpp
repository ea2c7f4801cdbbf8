// The WYSIWYG mode as the simulator plays it.
//
// Commands from the editor ("MsgGuideWysiwygRequest" to the request window, lParam):
// 1 on (answered 0 when the scenario says wysiwygRefuses) / off; 2 hit test at a point;
// 5 / 6 selection rectangle; 7 current element; 3 move and 4 resize the current element;
// 8 gesture finished; 11 insert mode. The selection fields of the block follow.
//
// Gestures are driven from standard input (drag, click, resize, in screen cells) or, in the
// windowed mode, by the mouse on the screen: request 10 goes to the editor's WYSIWYG
// window before each button-down, then the button and mouse messages. After the
// button-up, the moves and resizes the editor reported become script edits, made through
// the editor with requests 2 (read the lines), 3, 4, 5 and 7, and the screen is redrawn
// from the scripts as the editor now holds them.
//   event wysiwyg-edit REQUEST LINE RESULT     one edit request and the editor's answer
//   event wysiwyg-redrawn ELEMENTS
#include "SimWysiwyg.h"

#include "CommandDispatcher.h"
#include "hostlink/HostLink.h"
#include "hostlink/WysiwygScripts.h"
#include "RuntimeSide.h"
#include "SimFeature.h"
#include "SimScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

namespace tovix::runtimesim {

using namespace platform;

PixelRect ElementPixels(const hostlink::ScreenElement &e, int cw, int ch)
{
    // Rows and columns count from 1 from the screen origin. A box starts half a cell lower and
    // reaches its corner cell, at least one cell each way. Any other element is ch - 4 high and
    // one cell per character wide, plus 6 pixels; an empty input field uses second2 cells instead.
    // With cw 8, the text "Order" is 46 pixels wide.
    const int x = kScreenOriginX + (e.column - 1) * cw;
    const int y = kScreenOriginY + (e.row - 1) * ch;
    if (e.type == u"B")
        return {x, y + ch / 2, std::max(1, e.second2 - e.column) * cw,
                std::max(1, e.second1 - e.row) * ch};
    const bool input = e.type == u"F" || e.type == u"I";
    const int cells = input && e.text.empty() ? std::max(1, int(e.second2)) : int(e.text.size());
    return {x, y, std::max(1, cells) * cw + 6, ch - 4};
}

std::pair<int, int> CellCentre(int row, int column, int cw, int ch)
{
    // Turns command cell arguments into points that fall inside the element drawn at that cell.
    return {kScreenOriginX + (column - 1) * cw + cw / 2, kScreenOriginY + (row - 1) * ch + ch / 2};
}

namespace {

constexpr int kEditorTimeoutMs = 60000;
constexpr int kMaxScriptLines = 100000; // lines read through request 2

std::u16string wide(const std::string &s)
{
    std::u16string out;
    hostlink::Utf8ToUtf16(s, out);
    return out;
}

std::string narrow(const std::u16string &s)
{
    return hostlink::Utf16ToUtf8(s);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// A move or resize the editor reported during the gesture, in screen cells.
struct Change
{
    // A copy of the element taken when its change was first recorded. It is used later to find the
    // element's script and original place.
    hostlink::ScreenElement element;
    int row = 0, column = 0;
    int width = -1, height = -1; // cells; -1: unchanged
};

class Play
{
public:
    // Holds the WYSIWYG state shared by the editor's requests (OnCommand) and the gesture
    // commands: whether the mode is on, the selection as element indices, the current element, the
    // first corner of a rectangle selection, and the changes reported during a gesture. The
    // indices point into RuntimeSide::screenElements, so Redraw clears them.
    explicit Play(RuntimeSide &runtime) : m_rt(runtime) {}

    LResult OnCommand(const WindowMessage &m);
    CommandReply Drag(int x1, int y1, int x2, int y2);
    CommandReply Click(int x, int y);
    CommandReply UndoRedo(int which);
    CommandReply ModeOff();
    CommandReply ChooseIcon();
    void Mouse(std::uint32_t message, int x, int y);
    std::optional<PixelRect> ElementAtCell(int row, int column) const;
    int CellWidth() const { return m_rt.scenario().cellWidth; }
    int CellHeight() const { return m_rt.scenario().cellHeight; }

private:
    const hostlink::ScreenElement *Element(int index) const
    {
        const auto &all = m_rt.screenElements();
        // An index out of range, including -1 for no current element, gives null.
        return index >= 0 && index < int(all.size()) ? &all[std::size_t(index)] : nullptr;
    }
    int HitTest(int x, int y) const;
    void MakeCurrent(int index);
    void PublishSelection();
    std::pair<int, int> CellOf(const hostlink::ScreenElement &e, int x, int y) const;
    Change &ChangeFor(int index);
    // Requests to the editor's WYSIWYG window.
    std::optional<LResult> Request(int request, LParam argument, const std::string &path,
                                   const std::u16string &text = {});
    bool Forward(std::uint32_t message, int x, int y);
    std::optional<std::vector<std::u16string>> ReadScript(const std::string &path);
    std::string ScriptOf(const hostlink::ScreenElement &e) const;
    const hostlink::ScreenElement *Original(const hostlink::ScreenElement &e) const;
    int ApplyChanges();
    void Redraw();
    std::optional<std::string> Ready() const;

    RuntimeSide &m_rt;
    bool m_on = false;
    int m_insertMode = 0;
    std::vector<int> m_selected;
    int m_current = -1;
    std::pair<int, int> m_corner{0, 0};
    // Holds at most one entry per element index; ChangeFor keeps it that way.
    std::vector<std::pair<int, Change>> m_changes; // by element index
};

LResult Play::OnCommand(const WindowMessage &m)
{
    // lParam chooses the request. wParam carries a packed point for most requests, a flag for 1,
    // an index for 7 and a mode for 11.
    const hostlink::WysiwygPoint p = hostlink::UnpackPoint(m.wParam);
    hostlink::LinkBlock &b = m_rt.block();
    switch (m.lParam) {
    case 1:
        // wParam 0 turns the mode off and leaves the selection and the changes untouched.
        if (m.wParam == 0) {
            m_on = false;
            return 1;
        }
        if (m_rt.scenario().wysiwygRefuses)
            return 0;
        m_on = true;
        m_selected.clear();
        m_changes.clear();
        b.setSapWindow(m_rt.requestWindow());
        if (b.clientRect().right == 0) // the window keeps it current when there is one
            b.setClientRect({0, 0, kScreenWidth, kScreenHeight});
        // The snapping grid: columns cellWidth apart, rows (height + 7) apart.
        b.setGridStep(CellWidth(), CellHeight() - 7);
        b.setNoGridSnap(false);
        PublishSelection();
        return 1;
    case 2: {
        // A hit on an element that is already selected keeps the whole selection, so a group can
        // be dragged. A hit elsewhere selects that element alone, and a miss clears the selection.
        const int hit = HitTest(p.x, p.y);
        if (hit < 0)
            m_selected.clear();
        else if (std::find(m_selected.begin(), m_selected.end(), hit) == m_selected.end())
            m_selected = {hit};
        if (hit >= 0)
            MakeCurrent(hit);
        b.setHitTestResult(hit >= 0);
        PublishSelection();
        return 1;
    }
    case 5:
        m_corner = {p.x, p.y};
        return 1;
    case 6: {
        m_selected.clear();
        const auto &all = m_rt.screenElements();
        for (int i = 0; i < int(all.size()); ++i) {
            const PixelRect r = ElementPixels(all[std::size_t(i)], CellWidth(), CellHeight());
            // Selects only the elements lying wholly inside the rectangle from the stored corner
            // to this point. The + 1 also accepts an edge that ends one pixel past the point.
            if (r.x >= m_corner.first && r.y >= m_corner.second && r.x + r.w <= p.x + 1 &&
                r.y + r.h <= p.y + 1)
                m_selected.push_back(i);
        }
        b.setHitTestResult(!m_selected.empty());
        PublishSelection();
        return 1;
    }
    case 7:
        // wParam indexes the selection; the unsigned comparison rejects anything past its end.
        if (m.wParam >= m_selected.size())
            return 0;
        MakeCurrent(m_selected[m.wParam]);
        return 1;
    case 3:
        if (const hostlink::ScreenElement *e = Element(m_current)) {
            // The point is the element's new top-left in pixels, which CellOf turns back into a
            // cell.
            const auto [row, column] = CellOf(*e, p.x, p.y);
            Change &c = ChangeFor(m_current);
            c.row = row;
            c.column = column;
        }
        return 1;
    case 4:
        if (const hostlink::ScreenElement *e = Element(m_current)) {
            Change &c = ChangeFor(m_current);
            // p carries (width, height) in pixels.
            if (e->type == u"B") {
                // The pixel size is rounded to whole cells, at least one. For elements other than
                // boxes, the 6 padding pixels are taken off first, so 86 pixels with cw 8 give 10
                // cells.
                c.width = std::max(1, int(std::lround(double(p.x) / CellWidth())));
                c.height = std::max(1, int(std::lround(double(p.y) / CellHeight())));
            } else {
                c.width = std::max(1, int(std::lround(double(p.x - 6) / CellWidth())));
            }
        }
        return 1;
    case 8:
        return 1; // the changes become edits once the editor has handled the button-up
    case 11:
        // ApplyChanges reads this: in mode 1, new pos lines are inserted at the top of the script.
        m_insertMode = int(m.wParam);
        return 1;
    default:
        return 0;
    }
}

int Play::HitTest(int x, int y) const
{
    const auto &all = m_rt.screenElements();
    // Fields before the boxes around them; the last drawn first.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = int(all.size()) - 1; i >= 0; --i) {
            const auto &e = all[std::size_t(i)];
            // Pass 0 takes every element except boxes and pass 1 only boxes, so a field inside a
            // box wins over the box. Within a pass, the later element in the list is found first.
            if ((e.type == u"B") != (pass == 1))
                continue;
            if (ElementPixels(e, CellWidth(), CellHeight()).Contains(x, y))
                return i;
        }
    }
    return -1;
}

std::optional<PixelRect> Play::ElementAtCell(int row, int column) const
{
    const auto [x, y] = CellCentre(row, column, CellWidth(), CellHeight());
    const int i = HitTest(x, y);
    if (i < 0)
        return std::nullopt;
    // i comes from HitTest, so Element(i) cannot be null here.
    return ElementPixels(*Element(i), CellWidth(), CellHeight());
}

void Play::MakeCurrent(int index)
{
    m_current = index;
    const hostlink::ScreenElement &e = *Element(index);
    const PixelRect r = ElementPixels(e, CellWidth(), CellHeight());
    hostlink::LinkBlock &b = m_rt.block();
    b.setElementTopLeft({std::int16_t(r.x), std::int16_t(r.y)});
    b.setElementSize(r.w, r.h);
    const bool input = e.type == u"F" || e.type == u"I";
    b.setResizable(/*width=*/input || e.type == u"B", /*height=*/e.type == u"B");
}

void Play::PublishSelection()
{
    m_rt.block().setSelectedCount(std::int32_t(m_selected.size()));
}

std::pair<int, int> Play::CellOf(const hostlink::ScreenElement &e, int x, int y) const
{
    // Undoes ElementPixels: the half-cell offset of boxes is removed and the distance is rounded
    // to the nearest cell, never below 1. With cw 8, x = origin + 27 gives column round(3.375) + 1
    // = 4.
    const int top = y - (e.type == u"B" ? CellHeight() / 2 : 0);
    const int column = int(std::lround(double(x - kScreenOriginX) / CellWidth())) + 1;
    const int row = int(std::lround(double(top - kScreenOriginY) / CellHeight())) + 1;
    return {std::max(1, row), std::max(1, column)};
}

Change &Play::ChangeFor(int index)
{
    for (auto &[i, c] : m_changes) {
        if (i == index)
            return c;
    }
    const hostlink::ScreenElement &e = *Element(index);
    // A new entry starts at the element's current cell with width and height -1. A move alone
    // therefore writes no size, and a resize alone keeps the position.
    m_changes.push_back({index, Change{e, e.row, e.column}});
    return m_changes.back().second;
}

std::optional<LResult> Play::Request(int request, LParam argument, const std::string &path,
                                     const std::u16string &text)
{
    hostlink::LinkBlock &b = m_rt.block();
    // The path and the text travel in the link block and are written before the send, so the
    // editor finds them while handling the request.
    b.setWysiwygScriptPath(wide(path));
    b.setDataText(text);
    const SendResult r = Send(b.wysiwygWindow(), hostlink::LinkMessages::Register().wysiwygRequest,
                              WParam(request), argument, {}, kEditorTimeoutMs);
    // A failed or timed-out send gives nullopt, which cannot be mistaken for any answer value.
    if (!r.ok())
        return std::nullopt;
    return r.value;
}

bool Play::Forward(std::uint32_t message, int x, int y)
{
    return Send(m_rt.block().wysiwygWindow(), message, 0, LParam(hostlink::PackPoint(x, y)), {},
                kEditorTimeoutMs)
        .ok();
}

std::optional<std::vector<std::u16string>> Play::ReadScript(const std::string &path)
{
    const auto open = Request(1, 0, path);
    // Request 1 must be answered 1; any other answer, or none, makes the caller skip the script or
    // fall back to the file.
    if (!open || *open != 1)
        return std::nullopt;
    std::vector<std::u16string> lines;
    // Request 2 with line n leaves that line in the block's data text. The first answer other than
    // 1 ends the script, and reading stops after kMaxScriptLines lines in any case.
    for (int n = 1; n <= kMaxScriptLines; ++n) {
        const auto r = Request(2, n, path);
        if (!r || *r != 1)
            break;
        lines.push_back(m_rt.block().dataText());
    }
    return lines;
}

std::string Play::ScriptOf(const hostlink::ScreenElement &e) const
{
    const Scenario &s = m_rt.scenario();
    // Only indices present in both scenario lists are checked. An element that is not found, or
    // has no script of its own, falls back to the current script.
    for (std::size_t i = 0; i < s.screenElements.size() && i < s.elementScripts.size(); ++i) {
        const auto &o = s.screenElements[i];
        if (o.type == e.type && o.name == e.name && o.text == e.text &&
            !s.elementScripts[i].empty())
            return s.elementScripts[i];
    }
    return s.currentScript;
}

const hostlink::ScreenElement *Play::Original(const hostlink::ScreenElement &e) const
{
    for (const auto &o : m_rt.scenario().screenElements) {
        if (o.type == e.type && o.name == e.name && o.text == e.text)
            return &o;
    }
    return nullptr;
}

// One pos line per changed element: replaced where the script has one for the element,
// removed when the element is back where the screen has it, otherwise added (at the top
// for insert mode 1, else at the end).
int Play::ApplyChanges()
{
    int edits = 0;
    // The pending changes are moved out and m_changes cleared before any request, so nothing stays
    // pending afterwards; a moved-from vector is only guaranteed valid, not empty.
    auto changes = std::move(m_changes);
    m_changes.clear();
    for (const auto &[index, c] : changes) {
        const std::string path = ScriptOf(c.element);
        if (path.empty())
            continue;
        const auto lines = ReadScript(path);
        if (!lines) {
            CommandDispatcher::Event("wysiwyg-edit 0 0 not-open");
            continue;
        }
        const std::u16string label = c.element.name.empty() ? c.element.text : c.element.name;
        // The search target is the lower-cased "type[label]", using the element's name when it has
        // one and its text otherwise; a field named CUSTOMER gives "f[customer]".
        const std::string target = lower(narrow(c.element.type + u"[" + label + u"]"));
        int found = 0;
        for (std::size_t i = 0; i < lines->size(); ++i) {
            const std::string l = lower(narrow((*lines)[i]));
            const std::size_t start = l.find_first_not_of(" \t");
            // A line matches only if, after leading blanks, it starts with "pos " and contains the
            // target. found is a 1-based line number.
            if (start != std::string::npos && l.compare(start, 4, "pos ") == 0 &&
                l.find(target, start) != std::string::npos) {
                found = int(i) + 1;
                break;
            }
        }
        // The new line keeps the element's own spelling. Moving F[Customer] to (4,10) with width
        // 12 gives pos F[Customer] (4,10) width=12.
        std::string text = "pos " + narrow(c.element.type) + "[" + narrow(label) + "] (" +
                           std::to_string(c.row) + "," + std::to_string(c.column) + ")";
        if (c.width >= 0)
            text += " width=" + std::to_string(c.width);
        if (c.height >= 0)
            text += " height=" + std::to_string(c.height);
        const hostlink::ScreenElement *o = Original(c.element);
        // Back home means the element's original place and no size change; the script then needs
        // no pos line for it.
        const bool home =
            o && o->row == c.row && o->column == c.column && c.width < 0 && c.height < 0;
        int request = 0;
        LParam line = 0;
        if (home) {
            if (!found)
                continue;
            request = 7, line = found;
        } else if (found) {
            request = 3, line = found;
        } else if (m_insertMode == 1 && !lines->empty()) {
            request = 5, line = 1;
        } else {
            request = 4, line = LParam(lines->size()) + 1;
        }
        const auto r = Request(request, line, path, wide(text));
        CommandDispatcher::Event("wysiwyg-edit " + std::to_string(request) + " " +
                                 std::to_string(line) + " " +
                                 (r ? std::to_string(*r) : std::string("failed")));
        // Only an answer of 1 counts as an edit, but every request is reported with its answer or
        // "failed".
        edits += r && *r == 1;
    }
    return edits;
}

// The screen as the scenario has it with every script applied that its elements name, read
// from the editor (or from the file where the editor does not have it open).
void Play::Redraw()
{
    const Scenario &s = m_rt.scenario();
    std::vector<std::string> paths;
    auto add = [&paths](const std::string &p) {
        if (!p.empty() && std::find(paths.begin(), paths.end(), p) == paths.end())
            paths.push_back(p);
    };
    // The current script comes first, then the element scripts in order; empty paths are skipped
    // and repeated ones used once.
    add(s.currentScript);
    for (const std::string &p : s.elementScripts)
        add(p);
    // Each redraw starts again from the scenario's own elements and title, so the pos lines are
    // replayed rather than stacked on the previous drawing.
    SimScreenState state{s.screenElements, s.screenTitle, {}};
    for (const std::string &path : paths) {
        std::string text;
        if (const auto lines = ReadScript(path)) {
            for (const auto &l : *lines)
                text += narrow(l) + "\n";
        } else {
            // If the file cannot be opened, the text stays empty and this script changes nothing.
            std::ifstream in(path, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            text = bytes.str();
        }
        // Each script works on the result of the one before it. Problems are not carried over,
        // because only the elements and the title are passed on.
        state = ApplyScript(std::move(state.elements), std::move(state.title), text);
    }
    const std::size_t n = state.elements.size();
    m_rt.SetScreen(std::move(state.elements), std::move(state.title));
    // The element list has been replaced, so the old indices mean nothing any more.
    m_selected.clear();
    m_current = -1;
    PublishSelection();
    CommandDispatcher::Event("wysiwyg-redrawn " + std::to_string(n));
}

std::optional<std::string> Play::Ready() const
{
    const WindowHandle w = m_rt.block().wysiwygWindow();
    if (w == 0 || !IsWindow(w))
        return "no-wysiwyg-window";
    if (!m_on)
        return "wysiwyg-off";
    return std::nullopt;
}

CommandReply Play::Drag(int x1, int y1, int x2, int y2)
{
    if (const auto why = Ready())
        return CommandReply::Error(*why);
    // Changes left over from an earlier gesture are dropped, so only this drag's reports become
    // edits.
    m_changes.clear();
    Request(10, 0, {});
    if (!Forward(kWmLButtonDown, x1, y1))
        return CommandReply::Error("no-answer");
    // The path is cut into four equal moves using integer division. From (100,50) to (140,70) the
    // moves go to (110,55), (120,60), (130,65) and (140,70).
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i)
        Forward(kWmMouseMove, x1 + (x2 - x1) * i / kSteps, y1 + (y2 - y1) * i / kSteps);
    Forward(kWmLButtonUp, x2, y2);
    // Edits are made only after the button-up has been answered. Without any successful edit, the
    // screen keeps its current drawing.
    const int edits = ApplyChanges();
    if (edits > 0)
        Redraw();
    return CommandReply::Ok({std::to_string(edits)});
}

CommandReply Play::Click(int x, int y)
{
    if (const auto why = Ready())
        return CommandReply::Error(*why);
    Request(10, 0, {});
    Forward(kWmLButtonDown, x, y);
    Forward(kWmLButtonUp, x, y);
    // Changes reported during the click still become edits, but no redraw follows.
    ApplyChanges();
    return CommandReply::Ok(
        {std::to_string(m_rt.block().hitTestResult() ? 1 : 0), std::to_string(m_selected.size())});
}

CommandReply Play::UndoRedo(int which)
{
    if (const auto why = Ready())
        return CommandReply::Error(*why);
    Request(10, 0, {}); // the click on the runtime's own undo / redo button
    // which is 1 for undo and 2 for redo. Any answer leads to a redraw, since the editor's scripts
    // may have changed.
    const auto r = Request(6, which, {});
    if (!r)
        return CommandReply::Error("no-answer");
    Redraw();
    return CommandReply::Ok({std::to_string(*r)});
}

CommandReply Play::ModeOff()
{
    if (const auto why = Ready())
        return CommandReply::Error(*why);
    const auto r = Request(8, 0, {});
    // The mode counts as off even when the request got no answer.
    m_on = false;
    return r ? CommandReply::Ok({std::to_string(*r)}) : CommandReply::Error("no-answer");
}

CommandReply Play::ChooseIcon()
{
    if (const auto why = Ready())
        return CommandReply::Error(*why);
    const auto r = Request(11, LParam(m_rt.mainWindow()), {});
    return r ? CommandReply::Ok({std::to_string(*r)}) : CommandReply::Error("no-answer");
}

void Play::Mouse(std::uint32_t message, int x, int y)
{
    // While the mode is off or there is no WYSIWYG window, mouse input is ignored, so the windowed
    // screen only repaints.
    if (Ready())
        return;
    if (message == kWmLButtonDown) {
        m_changes.clear();
        Request(10, 0, {});
    }
    Forward(message, x, y);
    // Changes become edits only on the button-up and only if the editor reported some; a redraw
    // follows only after a successful edit.
    if (message == kWmLButtonUp && !m_changes.empty() && ApplyChanges() > 0)
        Redraw();
}

std::optional<std::vector<int>> numbers(const std::vector<std::string> &args)
{
    std::vector<int> out;
    for (const auto &a : args) {
        const auto n = NumberArgument(a);
        // Any argument that is not a number, or lies outside -1000..1000, rejects the whole list.
        if (!n || *n < -1000 || *n > 1000)
            return std::nullopt;
        out.push_back(int(*n));
    }
    return out;
}

void setUp(CommandDispatcher &d, RuntimeSide &runtime)
{
    // A function-local static, so the callbacks without captures can reach it. It is built with
    // the runtime of the first call and lives until the process ends.
    static Play play(runtime);
    runtime.onWysiwyg = [](const WindowMessage &m) { return play.OnCommand(m); };
    runtime.onMouse = [](std::uint32_t message, int x, int y) { play.Mouse(message, x, y); };
    auto cell = [](int row, int column) {
        return CellCentre(row, column, play.CellWidth(), play.CellHeight());
    };
    // drag ROW1 COL1 ROW2 COL2 -> ok drag EDITS
    d.Add("drag", 4, 4, [cell](const std::vector<std::string> &a) {
        const auto n = numbers(a);
        // Cells count from 1, so a row or column of 0 or less is rejected before any message is
        // sent.
        if (!n || (*n)[0] < 1 || (*n)[1] < 1 || (*n)[2] < 1 || (*n)[3] < 1)
            return CommandReply::Error("bad-argument");
        const auto [x1, y1] = cell((*n)[0], (*n)[1]);
        const auto [x2, y2] = cell((*n)[2], (*n)[3]);
        return play.Drag(x1, y1, x2, y2);
    });
    // click ROW COL -> ok click HIT SELECTED
    d.Add("click", 2, 2, [cell](const std::vector<std::string> &a) {
        const auto n = numbers(a);
        if (!n || (*n)[0] < 1 || (*n)[1] < 1)
            return CommandReply::Error("bad-argument");
        const auto [x, y] = cell((*n)[0], (*n)[1]);
        return play.Click(x, y);
    });
    // resize ROW COL DROWS DCOLS -> ok resize EDITS: a drag from the element's bottom-right
    // corner pixel
    d.Add("resize", 4, 4, [](const std::vector<std::string> &a) {
        const auto n = numbers(a);
        // Only the cell is checked; the deltas may be negative, down to -1000, to shrink the
        // element.
        if (!n || (*n)[0] < 1 || (*n)[1] < 1)
            return CommandReply::Error("bad-argument");
        const auto r = play.ElementAtCell((*n)[0], (*n)[1]);
        if (!r)
            return CommandReply::Error("no-element");
        // The drag starts on the element's last pixel at bottom-right and moves DCOLS cells across
        // and DROWS down. With cw 8 and ch 20, resize 3 5 1 2 moves 16 pixels right and 20 down.
        const int x = r->x + r->w - 1, y = r->y + r->h - 1;
        return play.Drag(x, y, x + (*n)[3] * play.CellWidth(), y + (*n)[2] * play.CellHeight());
    });
    d.Add("undo", 0, 0, [](const std::vector<std::string> &) { return play.UndoRedo(1); });
    d.Add("redo", 0, 0, [](const std::vector<std::string> &) { return play.UndoRedo(2); });
    d.Add("wysiwyg-off", 0, 0, [](const std::vector<std::string> &) { return play.ModeOff(); });
    d.Add("choose-icon", 0, 0, [](const std::vector<std::string> &) { return play.ChooseIcon(); });
}

// Registers setUp during static initialization, so main sets this feature up with the others.
const SimFeature kWysiwyg("wysiwyg", &setUp);

} // namespace
} // namespace tovix::runtimesim
