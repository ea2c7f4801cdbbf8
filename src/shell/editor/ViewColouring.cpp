/*
 * Colours one view from the settings and the language colouring. applyStyles turns the settings
 * into the control's styles; ColourLines asks the language code for spans and underlines over a
 * line range, and applyLines turns their code-unit spans into bytes and writes styles and the
 * error indicator. A whole-text recolour runs at once for small texts; larger ones colour the
 * visible lines first and the rest in slices from a zero-interval timer. CallDescriptions gathers
 * the call texts the colouring wanted, answers them on a later pass of the event loop and emits
 * answersArrived, which recolours the whole text. Nothing is coloured while the Coloring setting
 * is 0.
 */
#include "shell/editor/ViewColouring.h"

#include "core/Settings.h"
#include "language/TextScan.h"
#include "shell/base/ShellSettings.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/editor/TextPositions.h"

#include <QTimer>

namespace tovix::shell {
namespace {

using language::ColourClass;

// Lines coloured per slice of a whole-text recolour, and up to which size a whole-text
// recolour runs at once.
constexpr int kSliceLines = 1000;
// Example: a text of 4000 lines is recoloured at once; one of 4001 lines gets its visible part
// first, then five timer slices.
constexpr int kSynchronousLines = 4000;

struct ClassSetting
{
    ColourClass colour;
    QStringView setting;
    QRgb standard;     // preset 0
    QRgb presentation; // preset 1
};

// Each colour class with its setting and the colours of presets 0 and 1; classColour scans this
// table, and applyStyles defines one style per entry.
const ClassSetting kClasses[] = {
    {ColourClass::Text, core::setting::kColorStandard, qRgb(180, 120, 120), qRgb(0, 0, 0)},
    {ColourClass::String, core::setting::kColorQuotes, qRgb(120, 120, 120), qRgb(120, 120, 120)},
    {ColourClass::SquareBracket, core::setting::kColorSquareBracket, qRgb(100, 100, 200),
     qRgb(100, 100, 200)},
    {ColourClass::RoundBracket, core::setting::kColorRoundBracket, qRgb(50, 120, 50),
     qRgb(50, 120, 50)},
    {ColourClass::Comment, core::setting::kColorComment, qRgb(50, 150, 50), qRgb(50, 150, 50)},
    {ColourClass::Keyword, core::setting::kColorKeyword, qRgb(245, 65, 65), qRgb(255, 0, 0)},
    {ColourClass::Screen, core::setting::kColorScreen, qRgb(50, 0, 250), qRgb(50, 0, 250)},
    {ColourClass::If, core::setting::kColorIf, qRgb(150, 0, 0), qRgb(150, 0, 0)},
    {ColourClass::Option, core::setting::kColorOption, qRgb(255, 75, 125), qRgb(255, 75, 125)},
};

} // namespace

void CallDescriptions::scheduleRequests()
{
    // The flag collapses any number of requests made before the timer fires into one requestNow
    // call.
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] { requestNow(); });
}

void CallDescriptions::requestNow()
{
    m_scheduled = false;
    bool known = false;
    // takeWanted empties the wanted list, and each text is stored even when unknown, so it is
    // never asked again until reset.
    for (const QString &text : m_cache.takeWanted()) {
        const language::CallDescription d = m_describer.DescribeCall(text);
        m_cache.store(text, d); // asked once; "unknown" is an answer too
        using language::CallResult;
        // answersArrived is sent only if at least one answer carries something known or
        // parameters, so a batch of unknowns causes no recolour.
        known = known || d.result == CallResult::Known || d.result == CallResult::FirstPartKnown ||
                d.result == CallResult::AllButLastPartKnown || !d.parameters.isEmpty();
    }
    if (known)
        emit answersArrived();
}

void CallDescriptions::reset()
{
    m_cache.clear();
    // Emitting after clearing makes the views recolour without the old answers.
    emit answersArrived();
}

ViewColouring::ViewColouring(EditorView &view, CallDescriptions *calls)
    : QObject(&view), m_view(view), m_calls(calls)
{
    m_keywords = std::make_unique<language::ColourKeywords>(m_catalogue);
    m_sliceTimer = new QTimer(this);
    m_sliceTimer->setInterval(0);
    connect(m_sliceTimer, &QTimer::timeout, this, &ViewColouring::colourSlice);
    if (m_calls)
        connect(m_calls, &CallDescriptions::answersArrived, this, [this] { RecolourDocument(); });
}

QRgb ViewColouring::classColour(int preset, ColourClass c, quint32 userColorRef)
{
    for (const ClassSetting &cs : kClasses) {
        if (cs.colour != c)
            continue;
        // Presets 0 and 1 come from the table; any other preset takes the user's value with red in
        // the low byte, green in the next and blue in the third, e.g. 0x0000FF gives pure red.
        if (preset == 0)
            return cs.standard;
        if (preset == 1)
            return cs.presentation;
        return qRgb(userColorRef & 0xff, (userColorRef >> 8) & 0xff, (userColorRef >> 16) & 0xff);
    }
    // A class not in the table, such as Plain, gets black.
    return qRgb(0, 0, 0);
}

bool ViewColouring::active() const
{
    return m_view.settings().number(core::setting::kColoring) != 0;
}

void ViewColouring::applyStyles()
{
    ShellSettings &s = m_view.settings();
    const int preset = s.number(core::setting::kColoringPreset);
    const int weight = s.number(core::setting::kFontWeight);
    const bool presentation = preset == 1;
    const bool tokensBold = presentation || weight == 700;
    // Weight 700 makes the text bold and 400 keeps it plain; any other weight follows the preset,
    // e.g. weight 0 with preset 1 gives bold text.
    const bool textBold = weight == 700 || (weight != 400 && presentation);

    QString face = s.text(core::setting::kFontFacename);
    if (face.isEmpty())
        face = QStringLiteral("Courier New");
    // Heights below 6 pixels are raised to 6.
    const int heightPx = std::max(6, s.number(core::setting::kFontHeight));
    const bool italic = s.number(core::setting::kFontItalic) != 0;
    // FontHeight counts pixels; the control takes points (at the 96 dpi the value assumes).
    StyleLook look;
    look.face = face;
    // Example: 16 pixels give 16 * 7500 / 100 = 1200, that is 12 points.
    look.sizeTimes100 = heightPx * 7500 / 100;
    look.italic = italic;
    m_view.defineStyle(QsciScintillaBase::STYLE_DEFAULT, look);
    // The default and plain styles use the font only, without bold or a colour; the loop then
    // reuses look, overwriting bold and fore on each pass.
    m_view.defineStyle(styleOf(ColourClass::Plain), look);
    for (const ClassSetting &cs : kClasses) {
        look.bold = cs.colour == ColourClass::Text ? textBold : tokensBold;
        look.fore = QColor(classColour(preset, cs.colour, quint32(s.number(cs.setting))));
        m_view.defineStyle(styleOf(cs.colour), look);
    }
    m_view.defineSquiggle(kErrorIndicator, QColor(230, 0, 0));

    // Line-number margin: the numbers in the editor font at 0.9 of its height.
    QFont marginFont(face);
    // Example: 16 pixels give 16 * 0.9 * 0.75 = 10.8 points, never below 4.
    marginFont.setPointSizeF(std::max(4.0, heightPx * 0.9 * 0.75));
    m_view.setMarginsBackgroundColor(QColor(234, 232, 215));
    m_view.setMarginsForegroundColor(QColor(163, 162, 150));
    m_view.setLineNumberMargin(s.number(core::setting::kDisplayLineNumbers) != 0, marginFont);
    // The marker margin is set up together with the styles, so each call of applyStyles also
    // redefines the error icons.
    m_view.errors().setupMargin();
}

void ViewColouring::applyLines(const std::vector<language::LineColours> &lines)
{
    for (const language::LineColours &lc : lines) {
        // Spans are applied back to back from the line's start, so each span's byte length decides
        // where the next one begins.
        const QString text = m_view.lineText(lc.line);
        const Utf8Offsets offsets(text);
        const long start = m_view.lineStart(lc.line);
        m_view.startStyling(start);
        for (const language::ColourSpan &span : lc.spans) {
            m_view.setStyling(offsets.byteAt(span.start + span.length) - offsets.byteAt(span.start),
                              styleOf(span.colour));
        }
        // The whole line's underline is cleared first, so an error that is gone loses its
        // squiggle.
        m_view.clearIndicator(kErrorIndicator, start, offsets.totalBytes());
        for (const auto &[from, length] : lc.underlines) {
            const long s = offsets.byteAt(from);
            m_view.fillIndicator(kErrorIndicator, start + s, offsets.byteAt(from + length) - s);
        }
    }
}

void ViewColouring::ColourLines(int first, int last)
{
    if (!active())
        return;
    // The error marks are fetched on each call, so the underlines follow the current entries.
    const std::vector<language::ErrorMark> marks = m_view.errors().marksForColouring();
    const language::ColourContext context{*m_keywords, m_calls ? &m_calls->cache() : nullptr,
                                          &marks};
    const auto lines = language::ColourLines([this](int l) { return m_view.lineText(l); },
                                             m_view.lineCount(), first, last, context);
    applyLines(lines);
    // Colouring may have noted call texts it has no answer for; they are asked for later, and the
    // answers trigger a recolour.
    if (m_calls && m_calls->cache().hasWanted())
        m_calls->scheduleRequests();
}

void ViewColouring::ColourCaretBlock(int line)
{
    // The statement that holds the line: ColourLines starts one line above it and moves up
    // over continued lines; the block ends where the statement ends.
    const auto lineAt = [this](int l) { return m_view.lineText(l); };
    ColourLines(line + 1, language::StatementEnd(lineAt, m_view.lineCount(), line));
}

void ViewColouring::RecolourDocument()
{
    if (!active())
        return;
    m_lineCount = m_view.lineCount();
    // Stopping the timer here keeps a slice run of an earlier, larger text from going on after the
    // whole-text call.
    if (m_lineCount <= kSynchronousLines) {
        m_sliceTimer->stop();
        ColourLines(0, -1);
        return;
    }
    // Visible part first, the rest in slices.
    ColourVisibleLines();
    m_nextSliceLine = 0;
    m_sliceTimer->start();
}

bool ViewColouring::recolourPending() const
{
    return m_sliceTimer->isActive();
}

void ViewColouring::colourSlice()
{
    const int count = m_view.lineCount();
    // The line count is read on each slice, so a text that shrank ends the run early; turning
    // colouring off or a reset to -1 stops it as well.
    if (m_nextSliceLine < 0 || m_nextSliceLine >= count || !active()) {
        m_sliceTimer->stop();
        m_nextSliceLine = -1;
        return;
    }
    const int last = std::min(m_nextSliceLine + kSliceLines, count) - 1;
    ColourLines(m_nextSliceLine + 1, last);
    m_nextSliceLine = last + 1;
}

void ViewColouring::ColourVisibleLines()
{
    // Starting at the start of the statement that holds the top line colours a statement continued
    // from above the window as a whole; two extra lines cover a partly shown line at the bottom.
    const int first = language::StatementStart([this](int l) { return m_view.lineText(l); },
                                               m_view.firstVisibleDocumentLine());
    ColourLines(first, first + m_view.visibleLineCount() + 2);
}

void ViewColouring::makePlain()
{
    // The slice timer is stopped so a pending slice cannot colour the text again after it was made
    // plain.
    m_sliceTimer->stop();
    m_view.startStyling(0);
    m_view.setStyling(m_view.textLength(), styleOf(ColourClass::Plain));
}

void ViewColouring::clearUnderlineFrom(long position)
{
    const long length = m_view.textLength();
    // A position at or past the end of the text clears nothing.
    if (position < length)
        m_view.clearIndicator(kErrorIndicator, position, length - position);
}

} // namespace tovix::shell
