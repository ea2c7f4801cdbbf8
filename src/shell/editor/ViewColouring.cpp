#include "shell/editor/ViewColouring.h"

#include "core/Settings.h"
#include "language/TextScan.h"
#include "shell/app/ShellSettings.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/editor/TextPositions.h"

#include <QFontMetricsF>
#include <QTimer>

namespace tovix::shell {
namespace {

using language::ColourClass;

// Lines coloured per slice of a whole-text recolour, and up to which size a whole-text
// recolour runs at once.
constexpr int kSliceLines = 1000;
constexpr int kSynchronousLines = 4000;

struct ClassSetting
{
    ColourClass colour;
    QStringView setting;
    QRgb standard;     // preset 0
    QRgb presentation; // preset 1
};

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

long toColorRef(QRgb rgb)
{
    return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
}

} // namespace

CallDescriptions &CallDescriptions::instance()
{
    static CallDescriptions descriptions;
    return descriptions;
}

void CallDescriptions::scheduleRequests()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] { requestNow(); });
}

void CallDescriptions::requestNow()
{
    m_scheduled = false;
    bool known = false;
    for (const QString &text : m_cache.takeWanted()) {
        const language::CallDescription d =
            m_describer ? m_describer->DescribeCall(text) : language::CallDescription{};
        m_cache.store(text, d); // asked once; "unknown" is an answer too
        known = known || d.resultCode == 0 || d.resultCode == 13 || d.resultCode == 14 ||
                !d.parameters.isEmpty();
    }
    if (known)
        emit answersArrived();
}

void CallDescriptions::reset()
{
    m_cache.clear();
    emit answersArrived();
}

ViewColouring::ViewColouring(EditorView &view) : QObject(&view), m_view(view)
{
    m_keywords = std::make_unique<language::ColourKeywords>(m_catalogue);
    m_sliceTimer = new QTimer(this);
    m_sliceTimer->setInterval(0);
    connect(m_sliceTimer, &QTimer::timeout, this, &ViewColouring::colourSlice);
    connect(&CallDescriptions::instance(), &CallDescriptions::answersArrived, this,
            [this] { RecolourDocument(); });
}

QRgb ViewColouring::classColour(int preset, ColourClass c, quint32 userColorRef)
{
    for (const ClassSetting &cs : kClasses) {
        if (cs.colour != c)
            continue;
        if (preset == 0)
            return cs.standard;
        if (preset == 1)
            return cs.presentation;
        return qRgb(userColorRef & 0xff, (userColorRef >> 8) & 0xff, (userColorRef >> 16) & 0xff);
    }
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
    const bool textBold = weight == 700 || (weight != 400 && presentation);

    QString face = s.text(core::setting::kFontFacename);
    if (face.isEmpty())
        face = QStringLiteral("Courier New");
    const int heightPx = std::max(6, s.number(core::setting::kFontHeight));
    const bool italic = s.number(core::setting::kFontItalic) != 0;
    // FontHeight counts pixels; the control takes points (at the 96 dpi the value assumes).
    const int sizeTimes100 = heightPx * 7500 / 100;
    const QByteArray faceBytes = face.toUtf8();

    auto setFont = [&](int style, bool bold) {
        m_view.SendScintilla(QsciScintillaBase::SCI_STYLESETFONT, style, faceBytes.constData());
        m_view.SendScintilla(QsciScintillaBase::SCI_STYLESETSIZEFRACTIONAL, style, sizeTimes100);
        m_view.SendScintilla(QsciScintillaBase::SCI_STYLESETBOLD, style, bold);
        m_view.SendScintilla(QsciScintillaBase::SCI_STYLESETITALIC, style, italic);
        m_view.SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, style,
                             toColorRef(qRgb(255, 255, 255)));
    };
    setFont(QsciScintillaBase::STYLE_DEFAULT, false);
    m_view.SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, QsciScintillaBase::STYLE_DEFAULT, 0L);
    setFont(styleOf(ColourClass::Plain), false);
    m_view.SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, styleOf(ColourClass::Plain), 0L);
    for (const ClassSetting &cs : kClasses) {
        const int style = styleOf(cs.colour);
        setFont(style, cs.colour == ColourClass::Text ? textBold : tokensBold);
        const QRgb rgb = classColour(preset, cs.colour, quint32(s.number(cs.setting)));
        m_view.SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, style, toColorRef(rgb));
    }

    // Error underline.
    m_view.SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kErrorIndicator,
                         QsciScintillaBase::INDIC_SQUIGGLE);
    m_view.SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kErrorIndicator,
                         toColorRef(qRgb(230, 0, 0)));

    // Line-number margin: 14 average characters wide (5 pixels without numbers).
    QFont font(face);
    font.setPixelSize(heightPx);
    const double average = QFontMetricsF(font).averageCharWidth();
    const bool numbers = s.number(core::setting::kDisplayLineNumbers) != 0;
    m_view.setMarginType(0, QsciScintilla::NumberMargin);
    m_view.setMarginLineNumbers(0, numbers);
    m_view.setMarginWidth(0, numbers ? int(14 * average) : 5);
    m_view.setMarginsBackgroundColor(QColor(234, 232, 215));
    m_view.setMarginsForegroundColor(QColor(163, 162, 150));
    QFont marginFont(face);
    marginFont.setPointSizeF(std::max(4.0, heightPx * 0.9 * 0.75));
    m_view.setMarginsFont(marginFont);
    m_view.errors().setupMargin();
}

void ViewColouring::applyLines(const std::vector<language::LineColours> &lines)
{
    using B = QsciScintillaBase;
    m_view.SendScintilla(B::SCI_SETINDICATORCURRENT, kErrorIndicator);
    for (const language::LineColours &lc : lines) {
        const QString text = m_view.lineText(lc.line);
        const Utf8Offsets offsets(text);
        const long start = m_view.SendScintilla(B::SCI_POSITIONFROMLINE, lc.line);
        m_view.SendScintilla(B::SCI_STARTSTYLING, static_cast<unsigned long>(start), 0L);
        for (const language::ColourSpan &span : lc.spans) {
            const long bytes =
                offsets.byteAt(span.start + span.length) - offsets.byteAt(span.start);
            m_view.SendScintilla(B::SCI_SETSTYLING, static_cast<unsigned long>(bytes),
                                 long(styleOf(span.colour)));
        }
        m_view.SendScintilla(B::SCI_INDICATORCLEARRANGE, start, offsets.totalBytes());
        for (const auto &[from, length] : lc.underlines) {
            const long s = offsets.byteAt(from);
            m_view.SendScintilla(B::SCI_INDICATORFILLRANGE, start + s,
                                 offsets.byteAt(from + length) - s);
        }
    }
}

void ViewColouring::ColourLines(int first, int last)
{
    if (!active())
        return;
    const std::vector<language::ErrorMark> marks = m_view.errors().marksForColouring();
    const language::ColourContext context{*m_keywords, &CallDescriptions::instance().cache(),
                                          &marks};
    const auto lines = language::ColourLines([this](int l) { return m_view.lineText(l); },
                                             m_view.lineCount(), first, last, context);
    applyLines(lines);
    if (CallDescriptions::instance().cache().hasWanted())
        CallDescriptions::instance().scheduleRequests();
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
    using B = QsciScintillaBase;
    int first = int(m_view.SendScintilla(B::SCI_GETFIRSTVISIBLELINE));
    first = int(m_view.SendScintilla(B::SCI_DOCLINEFROMVISIBLE, first));
    first = language::StatementStart([this](int l) { return m_view.lineText(l); }, first);
    const int onScreen = int(m_view.SendScintilla(B::SCI_LINESONSCREEN));
    ColourLines(first, first + onScreen + 2);
}

void ViewColouring::makePlain()
{
    using B = QsciScintillaBase;
    m_sliceTimer->stop();
    m_view.SendScintilla(B::SCI_STARTSTYLING, 0UL, 0L);
    m_view.SendScintilla(B::SCI_SETSTYLING,
                         static_cast<unsigned long>(m_view.SendScintilla(B::SCI_GETLENGTH)),
                         long(styleOf(ColourClass::Plain)));
}

void ViewColouring::clearUnderlineFrom(long position)
{
    using B = QsciScintillaBase;
    const long length = m_view.SendScintilla(B::SCI_GETLENGTH);
    if (position >= length)
        return;
    m_view.SendScintilla(B::SCI_SETINDICATORCURRENT, kErrorIndicator);
    m_view.SendScintilla(B::SCI_INDICATORCLEARRANGE, position, length - position);
}

} // namespace tovix::shell
