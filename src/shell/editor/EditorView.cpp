#include "shell/editor/EditorView.h"

#include "shell/app/ShellSettings.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/editor/ViewColouring.h"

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

constexpr int kSettleMs = 150;

} // namespace

EditorView::EditorView(ShellSettings &settings, QWidget *parent)
    : QsciScintilla(parent), m_settings(settings)
{
    setUtf8(true);
    setEolMode(QsciScintilla::EolMac); // CR inside the control
    setEolVisibility(false);
    setIndentationsUseTabs(true);
    setTabWidth(4);
    setCaretLineVisible(true);
    setCaretLineBackgroundColor(QColor(245, 247, 250));
    setBraceMatching(QsciScintilla::NoBraceMatch);
    setAutoIndent(false);
    SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    // The horizontal bar shows only while a line is wider than the window.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    // A soft line break (VT) shows as a visible control mark.
    SendScintilla(SCI_SETCONTROLCHARSYMBOL, 0);

    m_colouring = new ViewColouring(*this);
    m_errors = new ErrorMarks(*this);
    m_settleTimer = new QTimer(this);
    m_settleTimer->setSingleShot(true);
    m_settleTimer->setInterval(kSettleMs);
    connect(m_settleTimer, &QTimer::timeout, this, [this] {
        m_lineCountAtChange = lineCount();
        settleScrollWidth();
    });
    connect(this, &QsciScintilla::textChanged, this, &EditorView::onTextChanged);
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
    return QsciScintilla::text();
}

void EditorView::setText(const QString &text)
{
    m_loading = true;
    QsciScintilla::setText(toControlLineEnds(text));
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    setModified(false);
    m_loading = false;
    m_lineCountAtChange = lineCount();
    m_colouring->RecolourDocument();
}

QString EditorView::toControlLineEnds(const QString &text)
{
    if (!text.contains(u'\n'))
        return text;
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    out.replace(u'\n', u'\r');
    return out;
}

QString EditorView::cleanPastedText(const QString &clipboardText)
{
    QString out = toControlLineEnds(clipboardText);
    out.replace(QChar(0x2002), QChar(u' '));
    return out;
}

int EditorView::lineCount() const
{
    return int(SendScintilla(SCI_GETLINECOUNT));
}

long EditorView::lineStart(int line) const
{
    return SendScintilla(SCI_POSITIONFROMLINE, line);
}

long EditorView::lineEnd(int line) const
{
    return SendScintilla(SCI_GETLINEENDPOSITION, line);
}

QString EditorView::lineText(int line) const
{
    if (line < 0 || line >= lineCount())
        return {};
    const long from = lineStart(line);
    const long to = lineEnd(line);
    if (to <= from)
        return {};
    QByteArray bytes(to - from + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, from, to, bytes.data());
    bytes.truncate(to - from);
    return QString::fromUtf8(bytes);
}

int EditorView::caretLine() const
{
    return int(SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETCURRENTPOS)));
}

void EditorView::GotoLine(int line1)
{
    const int line = std::clamp(line1 - 1, 0, lineCount() - 1);
    // From the end of the text back to the line, so that the line scrolls into view at the
    // top of the window.
    SendScintilla(SCI_GOTOPOS, SendScintilla(SCI_GETLENGTH));
    SendScintilla(SCI_GOTOPOS, lineStart(line));
}

void EditorView::replaceRange(long from, long to, const QString &text)
{
    m_editedLine = int(SendScintilla(SCI_LINEFROMPOSITION, from));
    const QByteArray utf8 = toControlLineEnds(text).toUtf8();
    // The target, not the selection: the user's selection stays on its text and the view
    // does not scroll.
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_SETTARGETSTART, from);
    SendScintilla(SCI_SETTARGETEND, to);
    SendScintilla(SCI_REPLACETARGET, uintptr_t(utf8.size()), utf8.constData());
    SendScintilla(SCI_ENDUNDOACTION);
    m_editedLine = -1;
}

void EditorView::AppendText(const QString &text)
{
    const long end = SendScintilla(SCI_GETLENGTH);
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
        replaceRange(line == 0 ? 0 : lineEnd(line - 1), SendScintilla(SCI_GETLENGTH), {});
    RecolourLine(std::min(line, lineCount() - 1));
}

void EditorView::RecolourLine(int line)
{
    m_colouring->ColourCaretBlock(line);
}

void EditorView::InsertAtCaret(const QString &text)
{
    const long at = SendScintilla(SCI_GETSELECTIONSTART);
    const QByteArray utf8 = toControlLineEnds(text).toUtf8();
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_SETSELECTION, at, at);
    SendScintilla(SCI_REPLACESEL, uintptr_t(0), utf8.constData());
    SendScintilla(SCI_ENDUNDOACTION);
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
    if (!isUndoAvailable())
        return;
    QsciScintilla::undo();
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
    const QString clip = QApplication::clipboard()->text();
    if (clip.isEmpty())
        return;
    const QString text = cleanPastedText(clip);
    const int firstLine =
        int(SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETSELECTIONSTART)));
    const QByteArray utf8 = text.toUtf8();
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_REPLACESEL, uintptr_t(0), utf8.constData());
    SendScintilla(SCI_ENDUNDOACTION);
    const int lastLine = caretLine();
    // Drop the marks of the lines the paste touched, then recolour them and the next line.
    const int from = std::max(firstLine - 1, 0);
    for (int l = from; l <= lastLine; ++l)
        m_errors->dropLine(l + 1);
    m_colouring->ColourLines(from, lastLine + 1);
}

void EditorView::keyPressEvent(QKeyEvent *event)
{
    m_lineAtKeyDown = caretLine();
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
    m_colouring->ColourCaretBlock(line);
    if (line + 1 < lineCount())
        m_colouring->ColourCaretBlock(line + 1);
}

void EditorView::onTextChanged()
{
    if (m_loading)
        return;
    if (m_document) {
        if (isModified())
            m_document->setModified(true);
        m_document->onTextChanged();
    }
    // The changed line, 1-based: after Enter the line where the key was pressed.
    const int caret = caretLine();
    int changed = (caret == m_lineAtKeyDown + 1 ? m_lineAtKeyDown : caret) + 1;
    if (m_editedLine >= 0)
        changed = m_editedLine + 1; // a line operation: its own line, not the caret's
    const int count = lineCount();
    if (count == m_lineCountAtChange) {
        m_errors->dropLine(changed);
    } else {
        m_errors->dropFromLine(changed);
        m_colouring->clearUnderlineFrom(lineStart(changed - 1));
    }
    m_settleTimer->start();
    m_lineCountAtChange = count;
    emit textEdited();
}

int EditorView::jumpTarget(int line) const
{
    return language::JumpTarget([this](int l) { return lineText(l); }, lineCount(), line);
}

void EditorView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int line = caretLine();
    language::NullReferencedFileRuntime noRuntime;
    const std::optional<QString> file = language::ReferencedFileOfLine(
        text(), line, m_document ? m_document->filePath() : QString(), noRuntime);
    if (file) {
        event->accept();
        emit openReferencedFile(*file);
        return;
    }
    const int target = jumpTarget(line);
    if (target >= 0) {
        SendScintilla(SCI_GOTOPOS, lineStart(target));
        event->accept();
        return;
    }
    QsciScintilla::mouseDoubleClickEvent(event);
}

void EditorView::contextMenuEvent(QContextMenuEvent *event)
{
    if (receivers(SIGNAL(contextMenuWanted(QPoint))) > 0) {
        emit contextMenuWanted(event->globalPos());
        event->accept();
        return;
    }
    QsciScintilla::contextMenuEvent(event);
}

} // namespace tovix::shell
