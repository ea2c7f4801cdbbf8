/*
 * Wraps the Scintilla control as the script editor. It keeps CR as the only line end inside the
 * control, converting text on load, paste and insert. It works with ViewColouring for styles,
 * ErrorMarks for error underlines and DebugMarks for debugger marks. Every insertion or deletion
 * goes through onTextChanged, which marks the document modified, drops error marks and restarts a
 * settle timer. m_loading silences those reactions while setText replaces the whole text. Line
 * numbers in the position helpers are 0-based; methods taking line1 are 1-based.
 */
#include "shell/editor/EditorView.h"

#include "shell/base/ShellSettings.h"
#include "shell/editor/DebugMarks.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/editor/ViewColouring.h"
#include "shell/editor/ViewKeys.h"

#include "core/Settings.h"
#include "language/ReferencedFile.h"
#include "language/TextScan.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QToolTip>

namespace tovix::shell {
namespace {

// Delay after the last change before the scroll width is re-measured; each change restarts it.
constexpr int kSettleMs = 150;
constexpr int kMarginPadding = 8; // pixels beside the widest line number
constexpr int kMarginWithoutNumbers = 5;
// Alpha 50 of 255 keeps the caret-line band faint over any line background.
constexpr long kCaretLineAlpha = 50; // of 255

long colourRef(const QColor &c)
{
    // Scintilla colours put red in the low byte: RGB 255, 0, 0 gives 0x0000FF.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

} // namespace

EditorView::EditorView(ShellSettings &settings, CallDescriptions *calls, QWidget *parent)
    : QsciScintilla(parent), m_settings(settings)
{
    setUtf8(true);
    // All text entering the control is converted to CR line ends to match this mode.
    setEolMode(QsciScintilla::EolMac); // CR inside the control
    setEolVisibility(false);
    setIndentationsUseTabs(true);
    setTabWidth(4);
    setCaretLineVisible(true);
    // Translucent, so that a line's own background (the debugger's stopped line) shows
    // through the band; on white it looks like RGB 244, 246, 250.
    setCaretLineBackgroundColor(QColor(200, 210, 230));
    SendScintilla(SCI_SETCARETLINEBACKALPHA, kCaretLineAlpha);
    setBraceMatching(QsciScintilla::NoBraceMatch);
    setAutoIndent(false);
    SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    // The horizontal bar shows only while a line is wider than the window.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    // A soft line break (VT) shows as a visible control mark.
    SendScintilla(SCI_SETCONTROLCHARSYMBOL, 0);
    m_keys = new ViewKeys(*this);

    m_colouring = new ViewColouring(*this, calls);
    m_errors = new ErrorMarks(*this);
    m_debugMarks = new DebugMarks(*this);
    // The marker symbols are defined before the first text load, which places marks through
    // textReloaded.
    m_debugMarks->setupMarkers();
    m_settleTimer = new QTimer(this);
    m_settleTimer->setSingleShot(true);
    m_settleTimer->setInterval(kSettleMs);
    // After a burst of edits the line count is recorded again and the horizontal extent
    // re-measured.
    connect(m_settleTimer, &QTimer::timeout, this, [this] {
        m_lineCountAtChange = lineCount();
        settleScrollWidth();
    });
    // Every insertion and deletion, with the position where it happened.
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int, int, int, int, int, int, int) {
                // Only insertions and deletions count; style and marker changes also raise
                // SCN_MODIFIED. The position becomes a 0-based line.
                if (type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT))
                    onTextChanged(lineOfPosition(position));
            });
    // An undo back past the last save (or reload) leaves the control's save point only after
    // the change was reported: the script counts as modified from then on.
    connect(this, &QsciScintilla::modificationChanged, this, [this](bool modified) {
        // Modifications during setText are ignored, and so is the change back to unmodified.
        if (modified && !m_loading && m_document) {
            m_document->setModified(true);
            m_document->onTextChanged();
        }
    });
    applyViewSettings();
}

EditorView::~EditorView() = default;

void EditorView::settleScrollWidth()
{
    // The control only ever widens its scroll width; after a burst of typing it starts again
    // from the lines on screen, so the horizontal bar goes when no long line is left, and
    // the text returns to the left edge with it.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    if (SendScintilla(SCI_GETXOFFSET) != 0 &&
        SendScintilla(SCI_GETSCROLLWIDTH) <= viewport()->width())
        SendScintilla(SCI_SETXOFFSET, 0L);
}

void EditorView::applyViewSettings()
{
    m_colouring->applyStyles();
    setWrapMode(m_settings.number(core::setting::kWordWrapping) ? QsciScintilla::WrapWord
                                                                : QsciScintilla::WrapNone);
}

QString EditorView::text() const
{
    // The control's own text() ends at the first zero byte; its buffer does not.
    const long length = textLength();
    // The buffer pointer with the known length keeps zero bytes and later text; an empty control
    // gives an empty string when the pointer is null.
    const auto *bytes = reinterpret_cast<const char *>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return bytes ? QString::fromUtf8(bytes, length) : QString();
}

void EditorView::setText(const QString &text)
{
    // Set for the whole replace so that neither change handler marks the document modified or
    // drops marks.
    m_loading = true;
    const QByteArray utf8 = toControlLineEnds(text).toUtf8();
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, uintptr_t(utf8.size()), utf8.constData());
    // The undo buffer is emptied so that undo cannot go back before the loaded text.
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    setModified(false);
    m_loading = false;
    // The new count is the baseline for the next change, so the first edit is not taken as a
    // line-count change.
    m_lineCountAtChange = lineCount();
    fitLineNumberMargin();
    m_debugMarks->textReloaded();
    m_colouring->RecolourDocument();
}

QString EditorView::selectedText() const
{
    return textBetween(selectionStart(), selectionEnd());
}

QString EditorView::textBetween(long from, long to) const
{
    if (to <= from)
        return {};
    // SCI_GETTEXTRANGE writes a terminating zero, hence one byte more: from 10 to 14 needs 5
    // bytes, and truncate keeps the 4 text bytes.
    QByteArray bytes(to - from + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, from, to, bytes.data());
    bytes.truncate(to - from);
    return QString::fromUtf8(bytes);
}

QString EditorView::toControlLineEnds(const QString &text)
{
    // Text without LF, such as text already using CR, is returned unchanged.
    if (!text.contains(u'\n'))
        return text;
    QString out = text;
    // CRLF is replaced first; replacing single LF first would turn "\r\n" into two line ends.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    out.replace(u'\n', u'\r');
    return out;
}

QString EditorView::cleanPastedText(const QString &clipboardText)
{
    QString out = toControlLineEnds(clipboardText);
    // U+2002 (en space) in clipboard text becomes a plain space.
    out.replace(QChar(0x2002), QChar(u' '));
    return out;
}

int EditorView::lineCount() const
{
    return int(SendScintilla(SCI_GETLINECOUNT));
}

long EditorView::textLength() const
{
    return SendScintilla(SCI_GETLENGTH);
}

long EditorView::lineStart(int line) const
{
    return SendScintilla(SCI_POSITIONFROMLINE, line);
}

long EditorView::lineEnd(int line) const
{
    return SendScintilla(SCI_GETLINEENDPOSITION, line);
}

int EditorView::lineOfPosition(long position) const
{
    return int(SendScintilla(SCI_LINEFROMPOSITION, position));
}

long EditorView::caretPosition() const
{
    return SendScintilla(SCI_GETCURRENTPOS);
}

long EditorView::selectionStart() const
{
    return SendScintilla(SCI_GETSELECTIONSTART);
}

long EditorView::selectionEnd() const
{
    return SendScintilla(SCI_GETSELECTIONEND);
}

void EditorView::selectPositions(long anchor, long caret)
{
    SendScintilla(SCI_SETSEL, anchor, caret);
}

void EditorView::moveCaretTo(long position)
{
    SendScintilla(SCI_GOTOPOS, position);
}

void EditorView::scrollCaretIntoView()
{
    SendScintilla(SCI_SCROLLCARET);
}

void EditorView::replacePositions(long from, long to, const QString &text)
{
    // The target, not the selection: the user's selection stays on its text and the view
    // does not scroll. The length goes with the bytes, so a zero byte is inserted too.
    const QByteArray utf8 = toControlLineEnds(text).toUtf8();
    SendScintilla(SCI_SETTARGETSTART, from);
    SendScintilla(SCI_SETTARGETEND, to);
    SendScintilla(SCI_REPLACETARGET, uintptr_t(utf8.size()), utf8.constData());
}

QPoint EditorView::pointOfPosition(long position) const
{
    return {int(SendScintilla(SCI_POINTXFROMPOSITION, 0, position)),
            int(SendScintilla(SCI_POINTYFROMPOSITION, 0, position))};
}

long EditorView::positionAtPoint(const QPoint &viewportPoint) const
{
    return SendScintilla(SCI_POSITIONFROMPOINT, viewportPoint.x(), viewportPoint.y());
}

int EditorView::lineHeight(int line) const
{
    return int(SendScintilla(SCI_TEXTHEIGHT, line));
}

QPoint EditorView::caretGlobalPos() const
{
    const long pos = caretPosition();
    // Adds the caret line's height so that a tip shown at this point sits just below the caret
    // line.
    return viewport()->mapToGlobal(pointOfPosition(pos) +
                                   QPoint(0, lineHeight(lineOfPosition(pos))));
}

int EditorView::firstVisibleDocumentLine() const
{
    // The first visible line counts display lines, which differ from document lines while lines
    // wrap.
    return int(SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE)));
}

int EditorView::visibleLineCount() const
{
    return int(SendScintilla(SCI_LINESONSCREEN));
}

void EditorView::defineStyle(int style, const StyleLook &look)
{
    const QByteArray face = look.face.toUtf8();
    SendScintilla(SCI_STYLESETFONT, style, face.constData());
    // Sizes are given in hundredths of a point, so 10.5 pt is 1050.
    SendScintilla(SCI_STYLESETSIZEFRACTIONAL, style, long(look.sizeTimes100));
    SendScintilla(SCI_STYLESETBOLD, style, long(look.bold));
    SendScintilla(SCI_STYLESETITALIC, style, long(look.italic));
    SendScintilla(SCI_STYLESETFORE, style, colourRef(look.fore));
    // A style's background is always the current paper, never part of the look.
    SendScintilla(SCI_STYLESETBACK, style, colourRef(m_paper));
}

void EditorView::setPaperColour(const QColor &colour)
{
    m_paper = colour;
    // The text styles (below the predefined ones) and the default style, which also paints
    // the space after the lines.
    for (int style = 0; style < STYLE_DEFAULT; ++style)
        SendScintilla(SCI_STYLESETBACK, style, colourRef(m_paper));
    // STYLE_DEFAULT also paints the area after the ends of the lines.
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, colourRef(m_paper));
}

void EditorView::defineSquiggle(int indicator, const QColor &colour)
{
    SendScintilla(SCI_INDICSETSTYLE, indicator, long(INDIC_SQUIGGLE));
    SendScintilla(SCI_INDICSETFORE, indicator, colourRef(colour));
}

void EditorView::startStyling(long position)
{
    SendScintilla(SCI_STARTSTYLING, static_cast<unsigned long>(position), 0L);
}

void EditorView::setStyling(long length, int style)
{
    SendScintilla(SCI_SETSTYLING, static_cast<unsigned long>(length), long(style));
}

int EditorView::styleAt(long position) const
{
    return int(SendScintilla(SCI_GETSTYLEAT, position));
}

void EditorView::fillIndicator(int indicator, long from, long length)
{
    SendScintilla(SCI_SETINDICATORCURRENT, indicator);
    SendScintilla(SCI_INDICATORFILLRANGE, from, length);
}

void EditorView::clearIndicator(int indicator, long from, long length)
{
    SendScintilla(SCI_SETINDICATORCURRENT, indicator);
    SendScintilla(SCI_INDICATORCLEARRANGE, from, length);
}

bool EditorView::hasIndicator(int indicator, long position) const
{
    return SendScintilla(SCI_INDICATORVALUEAT, indicator, position) != 0;
}

void EditorView::setLineNumberMargin(bool shown, const QFont &font)
{
    m_lineNumbers = shown;
    m_marginFont = font;
    // Zero forces fitLineNumberMargin to measure again for the new font.
    m_marginDigits = 0;
    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, shown);
    setMarginsFont(font);
    fitLineNumberMargin();
}

void EditorView::fitLineNumberMargin()
{
    if (!m_lineNumbers) {
        setMarginWidth(0, kMarginWithoutNumbers);
        return;
    }
    // At least two digits are measured, and the width is only recalculated when the digit count
    // changes: 1234 lines measure "9999" plus 8 pixels.
    const int digits = std::max(2, int(QString::number(lineCount()).size()));
    if (digits == m_marginDigits)
        return;
    m_marginDigits = digits;
    const QFontMetrics metrics(m_marginFont);
    setMarginWidth(0, metrics.horizontalAdvance(QString(digits, u'9')) + kMarginPadding);
}

QString EditorView::lineText(int line) const
{
    if (line < 0 || line >= lineCount())
        return {};
    return textBetween(lineStart(line), lineEnd(line));
}

int EditorView::caretLine() const
{
    return lineOfPosition(caretPosition());
}

void EditorView::GotoLine(int line1)
{
    const int line = std::clamp(line1 - 1, 0, lineCount() - 1);
    // From the end of the text back to the line, so that the line scrolls into view at the
    // top of the window.
    moveCaretTo(textLength());
    moveCaretTo(lineStart(line));
}

void EditorView::replaceRange(long from, long to, const QString &text)
{
    // One undo action, so a single undo reverts the whole replacement.
    beginUndoAction();
    replacePositions(from, to, text);
    endUndoAction();
}

void EditorView::AppendText(const QString &text)
{
    const long end = textLength();
    replaceRange(end, end, end == 0 ? text : QStringLiteral("\r") + text);
    RecolourLine(lineCount() - 1);
}

void EditorView::InsertLineAt(int line, const QString &text)
{
    if (line < 0)
        return;
    if (line == 0) {
        replaceRange(0, 0, text + QStringLiteral("\r"));
    } else {
        const int before = std::min(line, lineCount()) - 1;
        const long at = lineEnd(before);
        replaceRange(at, at, QStringLiteral("\r") + text);
    }
    RecolourLine(std::min(line, lineCount() - 1));
}

void EditorView::ReplaceLine(int line, const QString &text)
{
    if (line < 0 || line >= lineCount())
        return;
    replaceRange(lineStart(line), lineEnd(line), text);
    RecolourLine(line);
}

void EditorView::DeleteLine(int line)
{
    const int count = lineCount();
    if (line < 0 || line >= count)
        return;
    if (line < count - 1)
        replaceRange(lineStart(line), lineStart(line + 1), {});
    else
        replaceRange(line == 0 ? 0 : lineEnd(line - 1), textLength(), {});
    // Recolours the line now at that index, or the new last line when the last line went.
    RecolourLine(std::min(line, lineCount() - 1));
}

void EditorView::RecolourLine(int line)
{
    m_colouring->ColourCaretBlock(line);
}

void EditorView::InsertAtCaret(const QString &text)
{
    // Inserted at the selection start, replacing nothing; the caret then moves to the end of the
    // inserted text, which the target marks after the replacement.
    const long at = selectionStart();
    beginUndoAction();
    replacePositions(at, at, text);
    moveCaretTo(SendScintilla(SCI_GETTARGETEND));
    endUndoAction();
}

void EditorView::ShowViewTip(const QString &text, const QPoint &globalPos, int ms)
{
    QToolTip::showText(globalPos, text, this, QRect(), ms);
}

void EditorView::HideViewTip()
{
    QToolTip::hideText();
}

void EditorView::undoStep()
{
    // Nothing is recoloured when there is nothing to undo.
    if (!isUndoAvailable())
        return;
    QsciScintilla::undo();
    // Undo may restore text anywhere on screen, so all visible lines are recoloured.
    m_colouring->ColourVisibleLines();
}

void EditorView::redoStep()
{
    if (!isRedoAvailable())
        return;
    QsciScintilla::redo();
    m_colouring->ColourVisibleLines();
}

void EditorView::paste()
{
    // An empty clipboard leaves the selection in place.
    const QString clip = QApplication::clipboard()->text();
    if (clip.isEmpty())
        return;
    const long from = selectionStart();
    const int firstLine = lineOfPosition(from);
    beginUndoAction();
    replacePositions(from, selectionEnd(), cleanPastedText(clip));
    moveCaretTo(SendScintilla(SCI_GETTARGETEND));
    endUndoAction();
    const int lastLine = caretLine();
    // Drop the marks of the lines the paste touched, then recolour them and the next line.
    const int first = std::max(firstLine - 1, 0);
    for (int l = first; l <= lastLine; ++l)
        m_errors->dropLine(l + 1);
    m_colouring->ColourLines(first, lastLine + 1);
}

void EditorView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return && (event->modifiers() & Qt::ShiftModifier)) {
        // Shift+Enter is an ordinary line break here.
        QKeyEvent plain(event->type(), event->key(), Qt::NoModifier, event->text());
        QsciScintilla::keyPressEvent(&plain);
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

void EditorView::keyReleaseEvent(QKeyEvent *event)
{
    QsciScintilla::keyReleaseEvent(event);
    // Keys that do not change the text, and any Ctrl combination, skip the recolouring.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_F1:
        return;
    default:
        break;
    }
    if (event->modifiers() & Qt::ControlModifier)
        return;
    const int line = caretLine();
    // The caret's block and the next line are recoloured, since a key can change how the following
    // line reads.
    m_colouring->ColourCaretBlock(line);
    if (line + 1 < lineCount())
        m_colouring->ColourCaretBlock(line + 1);
}

void EditorView::onTextChanged(int changedLine)
{
    if (m_loading)
        return;
    if (m_document) {
        // Only a modified control sets the flag; the document is told of the change in any case.
        if (isModified())
            m_document->setModified(true);
        m_document->onTextChanged();
    }
    // The changed line, 1-based: the line where the text changed, whatever changed it (a
    // key, a command, a menu, a template, undo); after Enter the line where it was pressed.
    const int changed = changedLine + 1;
    const int count = lineCount();
    // Same line count: only the changed line's error marks go. Otherwise lines shifted, so marks
    // and underlines from that line on are dropped and the margin may need another digit.
    if (count == m_lineCountAtChange) {
        m_errors->dropLine(changed);
    } else {
        m_errors->dropFromLine(changed);
        m_colouring->clearUnderlineFrom(lineStart(changed - 1));
        fitLineNumberMargin();
    }
    // Restarting on every change defers the scroll-width work until edits pause.
    m_settleTimer->start();
    m_lineCountAtChange = count;
    emit textEdited();
}

int EditorView::jumpTarget(int line) const
{
    // The scan reads lines through lineText and gets a 0-based line back, or a negative number
    // when there is no target.
    return language::JumpTarget([this](int l) { return lineText(l); }, lineCount(), line);
}

void EditorView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int line = caretLine();
    language::NullReferencedFileRuntime noRuntime;
    // A double click on a line that names a file opens it and takes precedence over a jump.
    const std::optional<QString> file = language::ReferencedFileOfLine(
        text(), line, m_document ? m_document->filePath() : QString(), noRuntime);
    if (file) {
        event->accept();
        emit openReferencedFile(*file);
        return;
    }
    const int target = jumpTarget(line);
    if (target >= 0) {
        moveCaretTo(lineStart(target));
        event->accept();
        return;
    }
    QsciScintilla::mouseDoubleClickEvent(event);
}

void EditorView::contextMenuEvent(QContextMenuEvent *event)
{
    // When anything listens for contextMenuWanted, the listener shows the menu instead of the
    // control's own.
    if (receivers(SIGNAL(contextMenuWanted(QPoint))) > 0) {
        emit contextMenuWanted(event->globalPos());
        event->accept();
        return;
    }
    QsciScintilla::contextMenuEvent(event);
}

} // namespace tovix::shell
