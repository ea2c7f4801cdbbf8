/*
 * Builds a side-by-side comparison of two texts. Each source is turned into lines, taken from its
 * file or from the given text with line ends normalised. The two line lists are diffed, and each
 * goes into a read-only Scintilla view coloured as a script. Diff rows put background markers on
 * removed lines (left view) and added lines (right view). The list of changes drives the previous
 * and next buttons, which move an arrow marker and scroll both views. m_current starts at -1, so
 * the first "next" shows change 0.
 */
#include "shell/tools/CompareWindow.h"

#include "core/UiText.h"
#include "language/Colouring.h"
#include "language/DocumentCheck.h"
#include "platform/CodePage.h"
#include "shell/base/ToolWindow.h"
#include "shell/editor/ViewColouring.h"
#include "tools/ScriptReading.h"

#include <Qsci/qsciscintilla.h>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::shell {
namespace {

// Markers 1 and 2 paint the background of text lines; marker 3 is the arrow, the only marker
// margin 1 shows.
constexpr int kRemovedMarker = 1;
constexpr int kAddedMarker = 2;
constexpr int kCurrentMarker = 3;

// ok is false when the file could not be read; lines then holds the error as its only line.
struct LoadedSide
{
    QStringList lines;
    QString title;
    bool ok = true;
};

LoadedSide loadSide(const CompareSource &source)
{
    LoadedSide side;
    QString text = source.text;
    side.title = source.title;
    if (!source.path.isEmpty()) {
        if (side.title.isEmpty())
            side.title = source.path;
        const tools::ScriptText read = tools::ReadScriptText(source.path, source.codePage);
        if (!read.ok) {
            side.ok = false;
            // The failed side still takes part in the diff, as the single line "path: error".
            side.lines = {source.path + u": "_qs + read.error};
            return side;
        }
        text = read.text;
    }
    // CR LF is replaced before lone CR, so "a\r\nb\rc" gives a, b and c with no empty line between
    // a and b.
    text.replace(u"\r\n"_qs, u"\n"_qs);
    text.replace(u'\r', u'\n');
    side.lines = text.split(u'\n');
    // A trailing line end makes split give a last empty string: "a\nb\n" gives [a, b, ""], trimmed
    // to [a, b]. An empty text keeps its one empty line, because the size is then 1.
    if (side.lines.size() > 1 && side.lines.back().isEmpty())
        side.lines.removeLast();
    return side;
}

QsciScintilla *makeView(const QStringList &lines, QWidget *parent)
{
    auto *view = new QsciScintilla(parent);
    view->setUtf8(true);
    // CR line ends match the join below, so view line n shows lines[n].
    view->setEolMode(QsciScintilla::EolMac);
    // The length goes with the bytes: a zero byte in a line must not end the text there.
    const QByteArray utf8 = lines.join(u'\r').toUtf8();
    view->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    view->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, uintptr_t(utf8.size()),
                        utf8.constData());
    // Loading the text is not left as a step the user could undo.
    view->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    // Read-only is set only after the text is in, since it blocks all later changes to the text.
    view->setReadOnly(true);
    view->setMarginType(0, QsciScintilla::NumberMargin);
    view->setMarginWidth(0, u"00000"_qs);
    view->setMarginWidth(1, 0);
    view->markerDefine(QsciScintilla::Background, kRemovedMarker);
    view->setMarkerBackgroundColor(QColor(255, 210, 210), kRemovedMarker);
    view->markerDefine(QsciScintilla::Background, kAddedMarker);
    view->setMarkerBackgroundColor(QColor(210, 255, 210), kAddedMarker);
    view->markerDefine(QsciScintilla::RightArrow, kCurrentMarker);
    view->setMarginWidth(1, 14);
    // Margin 1 shows only the current-change arrow; the two background markers colour the text
    // itself.
    view->setMarginMarkerMask(1, 1 << kCurrentMarker);

    // Script colours, as the editor's standard preset.
    QFont font(u"Courier New"_qs, 10);
    font.setStyleHint(QFont::Monospace);
    view->SendScintilla(QsciScintillaBase::SCI_STYLESETFONT, QsciScintillaBase::STYLE_DEFAULT,
                        font.family().toUtf8().constData());
    view->SendScintilla(QsciScintillaBase::SCI_STYLESETSIZE, QsciScintillaBase::STYLE_DEFAULT, 10);
    // STYLECLEARALL copies the default font and size to every style, so each colour class below
    // differs only in colour.
    view->SendScintilla(QsciScintillaBase::SCI_STYLECLEARALL);
    // The style number is the colour class index, so span.colour can be passed straight to
    // SETSTYLING.
    for (int c = 0; c < language::kColourClassCount; ++c) {
        const QRgb rgb = ViewColouring::classColour(0, language::ColourClass(c), 0);
        view->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, c,
                            long(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16)));
    }
    const language::ColourKeywords keywords(language::CheckerCatalogue());
    const language::ColourContext context{keywords, nullptr, nullptr};
    // Lines out of range read as empty through QStringList::value.
    const auto colours = language::ColourLines([&](int line) { return lines.value(line); },
                                               int(lines.size()), 0, -1, context);
    for (const language::LineColours &lc : colours) {
        const long lineStart =
            view->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, lc.line);
        for (const language::ColourSpan &span : lc.spans) {
            // Span offsets count characters; POSITIONRELATIVE turns them into byte positions of
            // the UTF-8 text, so a line with non-ASCII characters keeps its spans in place.
            const long from = view->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE,
                                                  lineStart, long(span.start));
            const long to = view->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE, lineStart,
                                                long(span.start + span.length));
            // A span that covers no characters is skipped.
            if (to <= from)
                continue;
            view->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, from);
            view->SendScintilla(QsciScintillaBase::SCI_SETSTYLING, to - from, int(span.colour));
        }
    }
    return view;
}

} // namespace

CompareWindow::CompareWindow(const CompareSource &left, const CompareSource &right, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(core::UiText(u"title_dlg_compare_files"));
    resize(1150, 950);
    const LoadedSide a = loadSide(left);
    const LoadedSide b = loadSide(right);
    // False when either side could not be read.
    m_loaded = a.ok && b.ok;
    m_diff = tools::DiffLines(a.lines, b.lines);

    m_left = makeView(a.lines, this);
    m_right = makeView(b.lines, this);
    // Removed rows are marked in the left view at their left line and added rows in the right view
    // at their right line; other rows get no marker.
    for (const tools::LineDiffRow &row : m_diff.rows) {
        if (row.kind == tools::LineDiffRow::Kind::Removed)
            m_left->markerAdd(row.left, kRemovedMarker);
        else if (row.kind == tools::LineDiffRow::Kind::Added)
            m_right->markerAdd(row.right, kAddedMarker);
    }

    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    m_previous = new QPushButton(core::UiText(u"compare_previous_change"), this);
    m_next = new QPushButton(core::UiText(u"compare_next_change"), this);
    m_summary = new QLabel(this);
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addWidget(m_summary, 1);
    layout->addLayout(buttons);
    auto *views = new QHBoxLayout;
    auto *leftColumn = new QVBoxLayout;
    leftColumn->addWidget(new QLabel(a.title, this));
    leftColumn->addWidget(m_left);
    auto *rightColumn = new QVBoxLayout;
    rightColumn->addWidget(new QLabel(b.title, this));
    rightColumn->addWidget(m_right);
    views->addLayout(leftColumn);
    views->addLayout(rightColumn);
    layout->addLayout(views, 1);

    connect(m_next, &QPushButton::clicked, this, &CompareWindow::nextChange);
    connect(m_previous, &QPushButton::clicked, this, &CompareWindow::previousChange);
    // At the start m_current is -1, so previous is disabled, next is enabled when there is any
    // change, and the summary reads 0 of n.
    updateButtons();
}

void CompareWindow::nextChange()
{
    // With three changes, next goes from -1 to 0, 1 and then 2, and does nothing at 2.
    if (m_current + 1 < int(m_diff.changes.size()))
        showChange(m_current + 1);
}

void CompareWindow::previousChange()
{
    if (m_current > 0)
        showChange(m_current - 1);
}

void CompareWindow::showChange(int index)
{
    m_current = index;
    const tools::LineChange &change = m_diff.changes[size_t(index)];
    // Clearing both views first leaves at most one arrow in each.
    m_left->markerDeleteAll(kCurrentMarker);
    m_right->markerDeleteAll(kCurrentMarker);
    m_left->markerAdd(change.leftFirst, kCurrentMarker);
    m_right->markerAdd(change.rightFirst, kCurrentMarker);
    for (auto [view, line] : {std::pair{m_left, change.leftFirst}, {m_right, change.rightFirst}}) {
        view->setCursorPosition(line, 0);
        view->setFirstVisibleLine(std::max(0, line - 3));
    }
    updateButtons();
}

void CompareWindow::updateButtons()
{
    const int count = int(m_diff.changes.size());
    m_previous->setEnabled(m_current > 0);
    m_next->setEnabled(m_current + 1 < count);
    m_summary->setText(
        count == 0 ? core::UiText(u"compare_texts_equal")
                   : core::UiText(u"compare_change_of").arg(std::max(m_current + 1, 0)).arg(count));
}

CompareWindow *ShowCompareWindow(const CompareSource &left, const CompareSource &right,
                                 QWidget *parent)
{
    auto *window = new CompareWindow(left, right, parent);
    // The window deletes itself when closed, so the returned pointer is valid only until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    return window;
}

CompareWindow *ShowCompareToolWindow(ShellSettings &settings, ToolWindows &registry,
                                     const CompareSource &left, const CompareSource &right)
{
    auto *host = new ToolWindow(settings, registry, {u"CompareView"_qs, QSize(1150, 950)});
    auto *window = new CompareWindow(left, right, host);
    // Replacing the Window flag from the constructor makes the compare widget an ordinary child
    // inside the host's layout.
    window->setWindowFlags(Qt::Widget);
    // The host is the visible window, so it takes the title the compare widget set for itself.
    host->setWindowTitle(window->windowTitle());
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window);
    host->showAndRaise();
    return window;
}

} // namespace tovix::shell
