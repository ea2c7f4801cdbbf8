// Named accessors over the bytes of the block shared with the runtime.
//
// Each field of the block has a getter (and a setter where either side writes it); the
// offsets come from BlockLayout.h only. Reads copy out of the block and never go past a
// field: a string ends at its terminator or at the end of its field. The runtime may change
// any byte at any moment, so callers read a field once and keep the copy.
#pragma once

#include "hostlink/BlockLayout.h"
#include "hostlink/RuntimeVersion.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tovix::hostlink {

// Four signed 32-bit edges as stored by rect and setRect; the defaulted equality compares all
// four.
struct BlockRect
{
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const BlockRect &) const = default;
};

// A pair of 16-bit coordinates, narrower than BlockRect's edges, so it holds only values from
// -32768 to 32767.
struct BlockPoint
{
    std::int16_t x = 0, y = 0;
    bool operator==(const BlockPoint &) const = default;
};

// A non-owning view: it holds only the base pointer, a copy is a second view of the same bytes,
// and the memory must stay mapped while any view, or any pointer taken from at() or dataArea(), is
// used. No accessor checks its offset, so correct access rests on the layout constants and on the
// block holding at least kBlockSize bytes.
class LinkBlock
{
public:
    // bytes must hold layout::kBlockSize bytes.
    explicit LinkBlock(std::uint8_t *bytes) : m_bytes(bytes) {}

    // Raw access by offset (the accessors below are built on these).
    std::uint32_t u32(std::size_t offset) const;
    // Reinterprets the stored bits, so a stored 0xFFFFFFFF reads as -1.
    std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    void setU32(std::size_t offset, std::uint32_t value);
    // The inverse of i32: -1 is stored as 0xFFFFFFFF.
    void setI32(std::size_t offset, std::int32_t value) { setU32(offset, std::uint32_t(value)); }
    // A zero-terminated 8-bit string in a field of fieldBytes bytes.
    std::string ansi(std::size_t offset, std::size_t fieldBytes) const;
    // Cuts the text to fieldBytes - 1 bytes and writes a terminator after it; bytes past the
    // terminator keep their old contents.
    void setAnsi(std::size_t offset, std::size_t fieldBytes, std::string_view text);
    // A zero-terminated UTF-16LE string in a field of fieldUnits code units.
    std::u16string utf16(std::size_t offset, std::size_t fieldUnits) const;
    // Like setAnsi, counted in code units: stores at most fieldUnits - 1 units little-endian, then
    // one zero unit.
    void setUtf16(std::size_t offset, std::size_t fieldUnits, std::u16string_view text);
    // Returns a writable pointer even from a const view, because const applies to the view and not
    // to the shared bytes.
    std::uint8_t *at(std::size_t offset) const { return m_bytes + offset; }

    // Runtime state.
    std::uint32_t runtimeWindow() const { return u32(layout::kRuntimeWindow); }
    void setRuntimeWindow(std::uint32_t w) { setU32(layout::kRuntimeWindow, w); }
    // Numbered from 1: k = 1 reads the first directory, while 0 or 5 read as empty.
    std::string scriptDirectory(int k) const; // k = 1..4, ANSI
    void setScriptDirectory(int k, std::string_view ansiText);
    // Whether a directory is in use is stored apart from its text, so a text can be present while
    // its flag reads false.
    bool scriptDirectoryInUse(int k) const;
    void setScriptDirectoryInUse(int k, bool inUse);
    std::string secondScriptDirectory(int k) const; // k = 1..4, ANSI
    void setSecondScriptDirectory(int k, std::string_view ansiText);
    // Flags in the block are 32-bit words: any nonzero value reads as true, and the setters store
    // 1 or 0.
    bool directoryMode() const { return u32(layout::kDirectoryMode) != 0; }
    void setDirectoryMode(bool on) { setU32(layout::kDirectoryMode, on); }
    RuntimeVersionNumber runtimeVersion() const;
    void setRuntimeVersion(const RuntimeVersionNumber &v);
    std::uint32_t uiLogMergeOption() const { return u32(layout::kUiLogMergeOption); }
    void setUiLogMergeOption(std::uint32_t v) { setU32(layout::kUiLogMergeOption, v); }
    // A one-byte marker, not a word: only the exact kAnsiMarker value reads as ANSI, and any other
    // byte reads as false.
    bool listTextsAreAnsi() const { return m_bytes[layout::kListEncoding] == layout::kAnsiMarker; }
    void setListTextsAnsi(bool ansi)
    {
        m_bytes[layout::kListEncoding] = ansi ? layout::kAnsiMarker : 0;
    }
    std::string sapGuiRelease() const
    {
        return ansi(layout::kSapGuiRelease, layout::kSapGuiTextBytes);
    }
    std::string sapGuiPatch() const { return ansi(layout::kSapGuiPatch, layout::kSapGuiTextBytes); }
    std::string sapGuiFurther() const
    {
        return ansi(layout::kSapGuiFurther, layout::kSapGuiTextBytes);
    }
    void setSapGuiTexts(std::string_view release, std::string_view patch, std::string_view further);
    std::uint32_t sequenceNumber() const { return u32(layout::kSequenceNumber); }
    // A plain 32-bit word; nothing in this class increments it.
    void setSequenceNumber(std::uint32_t v) { setU32(layout::kSequenceNumber, v); }

    // List transfers.
    std::int32_t itemCount() const { return i32(layout::kItemCount); }
    // The list fields are read as signed values, so a negative count or size written by the
    // runtime reaches the caller unchanged; nothing here bounds it.
    void setItemCount(std::int32_t v) { setI32(layout::kItemCount, v); }
    std::int32_t itemSize() const { return i32(layout::kItemSize); }
    void setItemSize(std::int32_t v) { setI32(layout::kItemSize, v); }
    std::int32_t chunkCount() const { return i32(layout::kChunkCount); }
    void setChunkCount(std::int32_t v) { setI32(layout::kChunkCount, v); }
    // The raw start of the data area, with no length attached; reads and writes through it must
    // stay within the area's size.
    std::uint8_t *dataArea() const { return m_bytes + layout::kDataArea; }
    // dataText and dataAnsi read the same bytes two ways, as UTF-16 bounded by kDataAreaUnits or
    // as 8-bit text bounded by kDataAreaBytes; which reading holds depends on what was last
    // written there.
    std::u16string dataText() const { return utf16(layout::kDataArea, layout::kDataAreaUnits); }
    void setDataText(std::u16string_view t)
    {
        setUtf16(layout::kDataArea, layout::kDataAreaUnits, t);
    }
    std::string dataAnsi() const { return ansi(layout::kDataArea, layout::kDataAreaBytes); }
    // Same cut as setAnsi: at most kDataAreaBytes - 1 bytes and a terminator.
    void setDataAnsi(std::string_view t) { setAnsi(layout::kDataArea, layout::kDataAreaBytes, t); }

    // The editor's windows.
    std::uint32_t editorMainWindow() const { return u32(layout::kEditorMainWindow); }
    void setEditorMainWindow(std::uint32_t w) { setU32(layout::kEditorMainWindow, w); }
    std::uint32_t wysiwygWindow() const { return u32(layout::kWysiwygWindow); }
    void setWysiwygWindow(std::uint32_t w) { setU32(layout::kWysiwygWindow, w); }
    bool inputTraceOpen() const { return u32(layout::kInputTraceOpen) != 0; }
    void setInputTraceOpen(bool open) { setU32(layout::kInputTraceOpen, open); }
    std::uint32_t inputTraceList() const { return u32(layout::kInputTraceList); }
    void setInputTraceList(std::uint32_t w) { setU32(layout::kInputTraceList, w); }
    bool runtimeTraceOpen() const { return u32(layout::kRuntimeTraceOpen) != 0; }
    void setRuntimeTraceOpen(bool open) { setU32(layout::kRuntimeTraceOpen, open); }
    std::uint32_t runtimeTraceList() const { return u32(layout::kRuntimeTraceList); }
    void setRuntimeTraceList(std::uint32_t w) { setU32(layout::kRuntimeTraceList, w); }

    // WYSIWYG mode.
    std::uint32_t sapWindow() const { return u32(layout::kSapWindow); }
    void setSapWindow(std::uint32_t w) { setU32(layout::kSapWindow, w); }
    // Each rectangle takes 16 bytes at its offset; the setter writes the four edges one after
    // another.
    BlockRect clientRect() const { return rect(layout::kClientRect); }
    void setClientRect(const BlockRect &r) { setRect(layout::kClientRect, r); }
    BlockRect clipRect() const { return rect(layout::kClipRect); }
    void setClipRect(const BlockRect &r) { setRect(layout::kClipRect, r); }
    // A point takes one 4-byte slot holding two 16-bit halves, x first.
    BlockPoint elementTopLeft() const { return point(layout::kElementTopLeft); }
    void setElementTopLeft(BlockPoint p) { setPoint(layout::kElementTopLeft, p); }
    BlockPoint lastMouse() const { return point(layout::kLastMouse); }
    void setLastMouse(BlockPoint p) { setPoint(layout::kLastMouse, p); }
    bool dragMoved() const { return u32(layout::kDragMoved) != 0; }
    void setDragMoved(bool moved) { setU32(layout::kDragMoved, moved); }
    // A single byte, not a word, so only the byte at kHitTestResult is read or written.
    std::uint8_t hitTestResult() const { return m_bytes[layout::kHitTestResult]; }
    void setHitTestResult(std::uint8_t v) { m_bytes[layout::kHitTestResult] = v; }
    std::int32_t elementWidth() const { return i32(layout::kElementWidth); }
    std::int32_t elementHeight() const { return i32(layout::kElementHeight); }
    void setElementSize(std::int32_t w, std::int32_t h);
    std::int32_t gridStepX() const { return i32(layout::kGridStepX); }
    std::int32_t gridStepY() const { return i32(layout::kGridStepY); }
    void setGridStep(std::int32_t x, std::int32_t y);
    std::u16string wysiwygScriptPath() const
    {
        return utf16(layout::kWysiwygScriptPath, layout::kPathUnits);
    }
    void setWysiwygScriptPath(std::u16string_view p)
    {
        setUtf16(layout::kWysiwygScriptPath, layout::kPathUnits, p);
    }
    // The getters are declared height first, while setResizable takes width first.
    bool heightResizable() const { return u32(layout::kHeightResizable) != 0; }
    bool widthResizable() const { return u32(layout::kWidthResizable) != 0; }
    void setResizable(bool width, bool height);
    std::int32_t selectedCount() const { return i32(layout::kSelectedCount); }
    void setSelectedCount(std::int32_t n) { setI32(layout::kSelectedCount, n); }
    bool noGridSnap() const { return u32(layout::kNoGridSnap) != 0; }
    void setNoGridSnap(bool on) { setU32(layout::kNoGridSnap, on); }

    // Syntax-check messages of the runtime.
    std::u16string syntaxScriptPath() const
    {
        return utf16(layout::kSyntaxScriptPath, layout::kPathUnits);
    }
    std::u16string syntaxMessage() const
    {
        return utf16(layout::kSyntaxMessage, layout::kSyntaxMessageUnits);
    }
    std::u16string syntaxShortText() const
    {
        return utf16(layout::kSyntaxShortText, layout::kSyntaxShortTextUnits);
    }
    // Read on its own, apart from the three texts that setSyntaxError writes together with it.
    std::int32_t syntaxLine() const { return i32(layout::kSyntaxLine); }
    void setSyntaxError(std::u16string_view path, std::u16string_view message,
                        std::u16string_view shortText, std::int32_t line);

    // InputScript debugger.
    std::uint32_t debuggerWindow() const { return u32(layout::kDebuggerWindow); }
    std::uint32_t debuggerWindow2() const { return u32(layout::kDebuggerWindow2); }
    void setDebuggerWindows(std::uint32_t first, std::uint32_t second);
    bool debugHold() const { return u32(layout::kDebugHold) != 0; }
    void setDebugHold(bool hold) { setU32(layout::kDebugHold, hold); }
    bool debugStopRequested() const { return u32(layout::kDebugStop) != 0; }
    void setDebugStopRequested(bool stop) { setU32(layout::kDebugStop, stop); }
    bool debuggingEnabled() const { return u32(layout::kDebuggingEnabled) != 0; }
    void setDebuggingEnabled(bool on) { setU32(layout::kDebuggingEnabled, on); }
    std::int32_t debugContinueAt() const { return i32(layout::kDebugContinueAt); }
    void setDebugContinueAt(std::int32_t n) { setI32(layout::kDebugContinueAt, n); }
    std::u16string debugVariableFilter() const
    {
        return utf16(layout::kDebugVariableFilter, layout::kDebugVariableFilterUnits);
    }
    void setDebugVariableFilter(std::u16string_view f)
    {
        setUtf16(layout::kDebugVariableFilter, layout::kDebugVariableFilterUnits, f);
    }
    // Bounded by kDebugTextUnits; setDebugText cuts a longer text to kDebugTextUnits - 1 units
    // plus a terminator.
    std::u16string debugText() const { return utf16(layout::kDebugText, layout::kDebugTextUnits); }
    void setDebugText(std::u16string_view t)
    {
        setUtf16(layout::kDebugText, layout::kDebugTextUnits, t);
    }
    // These depths and debugRuntimeStop have no setters in this class, so the editor only reads
    // them.
    std::int32_t debugCallDepth() const { return i32(layout::kDebugCallDepth); }
    std::int32_t debugSecondDepth() const { return i32(layout::kDebugSecondDepth); }
    bool debugRuntimeStop() const { return u32(layout::kDebugRuntimeStop) != 0; }
    std::u16string debugText2() const
    {
        return utf16(layout::kDebugText2, layout::kDebugText2Units);
    }
    // The editor writes at most 32000 code units into the newer buffer.
    void setDebugText2(std::u16string_view t)
    {
        setUtf16(layout::kDebugText2, layout::kDebugTextUnits, t);
    }

private:
    // Used only by the named rectangle and point accessors; they take raw offsets and check no
    // bounds.
    BlockRect rect(std::size_t offset) const;
    void setRect(std::size_t offset, const BlockRect &r);
    BlockPoint point(std::size_t offset) const;
    void setPoint(std::size_t offset, BlockPoint p);

    // Borrowed base of the block, never freed by this class; every offset is added to it.
    std::uint8_t *m_bytes;
};

} // namespace tovix::hostlink
