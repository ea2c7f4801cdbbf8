/*
 * Builds the debugger pane's controls at fixed positions, each tagged with a readable object name
 * and its control number, and wires them to the debugger model. Watch edits, break boxes, "..."
 * buttons, refresh, clear and filter controls call the model, while the five step buttons only
 * raise the pane's signals. The model pushes its state back through ShowWatch, ShowStopInfo and
 * ShowRuntimeText. The variable list is filled by the runtime through a named list sink, and each
 * refresh is bracketed by BeginVariableRefresh and EndVariableRefresh, which block list-driven
 * watch adds and keep the scroll position.
 */
#include "shell/debugger/DebuggerPane.h"

#include "core/UiText.h"
#include "hostlink/Debugger.h"

#include <QBitmap>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

namespace tovix::shell {
namespace {

constexpr int kMargin = 8;
constexpr int kRowHeight = 24;
constexpr int kExpressionWidth = 220;
constexpr int kValueWidth = 260;
constexpr int kListTop = 392;
constexpr int kListWidth = 560;
// Background colour that the mask later turns transparent, so no drawn shape may use exactly this
// colour.
const QColor kMagenta(255, 0, 255);

// Control numbers of the watch slots 1..7.
constexpr int kExpressionIds[7] = {1114, 1115, 1116, 1117, 1118, 1119, 1126};
constexpr int kValueIds[7] = {1120, 1121, 1122, 1123, 1124, 1125, 1127};
constexpr int kBreakIds[7] = {1161, 1162, 1163, 1164, 1165, 1166, 1167};
constexpr int kOpenIds[7] = {1145, 1146, 1147, 1148, 1152, 1153, 1155};

// One 16x16 image of the debugger's strip: drawn on magenta, which then becomes transparent.
QIcon stripImage(int index)
{
    QPixmap strip(16, 16);
    strip.fill(kMagenta);
    QPainter p(&strip);
    // Antialiasing stays off so shape edges keep their exact ink colour; blended edge pixels would
    // be neither ink nor exact magenta and would survive the mask as a pink fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(40, 90, 160);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    switch (index) {
    case 42: // step into: an arrow down into a bar
        p.drawRect(7, 2, 2, 8);
        p.drawPolygon(QPolygon({QPoint(4, 9), QPoint(12, 9), QPoint(8, 13)}));
        p.drawRect(3, 14, 10, 1);
        break;
    case 41: // step: an arrow over a bar
        p.drawRect(2, 6, 10, 2);
        p.drawPolygon(QPolygon({QPoint(11, 3), QPoint(11, 11), QPoint(15, 7)}));
        p.drawRect(2, 12, 12, 2);
        break;
    case 47: // continue: a triangle
        p.setBrush(QColor(30, 140, 60));
        p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(4, 14), QPoint(13, 8)}));
        break;
    case 48: // interrupt: two bars
        p.drawRect(4, 3, 3, 10);
        p.drawRect(9, 3, 3, 10);
        break;
    case 46: // stop: a square
        p.setBrush(QColor(190, 30, 30));
        p.drawRect(3, 3, 10, 10);
        break;
    // An index with no case leaves only magenta, so its icon comes out fully transparent.
    default:
        break;
    }
    p.end();
    // MaskInColor masks out exactly the magenta pixels, leaving only the drawn shapes visible.
    strip.setMask(strip.createMaskFromColor(kMagenta, Qt::MaskInColor));
    return QIcon(strip);
}

QString text(const char16_t *key)
{
    return core::UiText(QStringView(key));
}

} // namespace

DebuggerPane::DebuggerPane(hostlink::Debugger &debugger, QWidget *parent)
    : QWidget(parent), m_debugger(debugger)
{
    setObjectName(QStringLiteral("DebuggerWindow"));
    // build() runs before the sink is made, so m_list already exists by the time the sink's
    // handler can touch it.
    build();
    m_sink = std::make_unique<platform::ListSink>(
        "TovixDebuggerVariables", [this](const platform::ListSinkChange &change) {
            // A Reset change empties the list; any other change appends its text as one line, so
            // lines appear in the order the runtime sends them.
            if (change.kind == platform::ListSinkChange::Kind::Reset)
                m_list->clear();
            else
                m_list->addItem(QString::fromUtf16(change.text.data(), change.text.size()));
        });
}

// A control's readable name and, as its property "controlId", the number the runtime's
// dialog gives it.
void DebuggerPane::identify(QWidget *control, int id, const QString &name)
{
    control->setObjectName(name);
    control->setProperty("controlId", id);
}

DebuggerPane::~DebuggerPane() = default;

QPushButton *DebuggerPane::commandButton(int id, const char *name, int image, const char16_t *key,
                                         int x)
{
    auto *b = new QPushButton(stripImage(image), text(key), this);
    identify(b, id, QLatin1String(name));
    // Buttons are 104 wide and the callers place them 108 apart: the fifth starts at 8 + 432 = 440
    // and ends at 544, inside the 560-wide list area.
    b->setGeometry(x, kMargin, 104, 28);
    // NoFocus keeps a click on a step button from taking keyboard focus away from the control that
    // had it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void DebuggerPane::build()
{
    connect(commandButton(1169, "stepIntoButton", 42, u"debugstep", kMargin), &QPushButton::clicked,
            this, &DebuggerPane::stepInto);
    connect(commandButton(1168, "stepOverButton", 41, u"debugstep2", kMargin + 108),
            &QPushButton::clicked, this, &DebuggerPane::stepOver);
    connect(commandButton(1170, "continueButton", 47, u"debugcontinue", kMargin + 216),
            &QPushButton::clicked, this, &DebuggerPane::continueRun);
    connect(commandButton(1171, "breakButton", 48, u"debugbreak", kMargin + 324),
            &QPushButton::clicked, this, &DebuggerPane::interrupt);
    connect(commandButton(1160, "stopButton", 46, u"debugstop", kMargin + 432),
            &QPushButton::clicked, this, &DebuggerPane::stop);

    // With the widths above, values start at 8 + 220 + 6 = 234 and break boxes at 234 + 260 + 6 =
    // 500; the column title sits 10 pixels left of the boxes.
    const int valueX = kMargin + kExpressionWidth + 6;
    const int boxX = valueX + kValueWidth + 6;
    auto *breakTitle = new QLabel(text(u"static_break"), this);
    identify(breakTitle, 1151, QStringLiteral("breakTitle"));
    breakTitle->setGeometry(boxX - 10, 44, 60, 18);
    for (int k = 0; k < 7; ++k) {
        // Rows are 26 apart: slot 1 at 64, slot 7 at 64 + 6 * 26 = 220, ending at 244, just above
        // the buttons at 250.
        const int y = 64 + k * (kRowHeight + 2);
        auto *expression = new QLineEdit(this);
        identify(expression, kExpressionIds[k], QStringLiteral("watchExpression%1").arg(k + 1));
        expression->setGeometry(kMargin, y, kExpressionWidth, kRowHeight);
        // textEdited fires only for user typing, not for setText, so ShowWatch writing the model's
        // text back does not send it to the model again.
        connect(expression, &QLineEdit::textEdited, this, [this, k](const QString &t) {
            m_debugger.SetWatchExpression(k, t.toStdU16String());
        });
        auto *value = new QLineEdit(this);
        identify(value, kValueIds[k], QStringLiteral("watchValue%1").arg(k + 1));
        value->setReadOnly(true);
        value->setGeometry(valueX, y, kValueWidth, kRowHeight);
        auto *box = new QCheckBox(this);
        identify(box, kBreakIds[k], QStringLiteral("watchBreakBox%1").arg(k + 1));
        box->setGeometry(boxX, y, 24, kRowHeight);
        connect(box, &QCheckBox::clicked, this,
                [this, k](bool on) { m_debugger.SetBreakOnChange(k, on); });
        // Each slot's caption is looked up by its own key, varfile1 to varfile7.
        auto *open = new QPushButton(core::UiText(QStringLiteral("varfile%1").arg(k + 1)), this);
        identify(open, kOpenIds[k], QStringLiteral("watchOpenButton%1").arg(k + 1));
        open->setGeometry(boxX + 28, y, 30, kRowHeight);
        connect(open, &QPushButton::clicked, this, [this, k] {
            // The edits' current texts reach the model before it opens slot k's value, so a
            // just-typed expression is the one used.
            takeExpressions();
            m_debugger.OpenValue(k);
        });
        m_expressions[std::size_t(k)] = expression;
        m_values[std::size_t(k)] = value;
        m_breakBoxes[std::size_t(k)] = box;
    }

    auto *refresh = new QPushButton(text(u"debugevaluate"), this);
    identify(refresh, 1113, QStringLiteral("refreshButton"));
    refresh->setGeometry(kMargin, 250, 140, 26);
    connect(refresh, &QPushButton::clicked, this, [this] {
        // Expressions are pushed first so the refresh evaluates exactly what the edits show.
        takeExpressions();
        m_debugger.RefreshVariables();
    });
    auto *clear = new QPushButton(text(u"debugclearexpressions"), this);
    identify(clear, 1144, QStringLiteral("clearWatchesButton"));
    clear->setGeometry(kMargin + 146, 250, 160, 26);
    connect(clear, &QPushButton::clicked, this, [this] { m_debugger.ClearWatches(); });

    m_stopInfo = new QLineEdit(this);
    identify(m_stopInfo, 1158, QStringLiteral("stopInfo"));
    m_stopInfo->setReadOnly(true);
    m_stopInfo->setGeometry(kMargin, 282, kListWidth, kRowHeight);
    m_stopInfo->hide();
    m_runtimeText = new QLineEdit(this);
    identify(m_runtimeText, 1157, QStringLiteral("runtimeText"));
    m_runtimeText->setReadOnly(true);
    m_runtimeText->setGeometry(kMargin, 310, kListWidth, kRowHeight);
    m_runtimeText->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
    m_runtimeText->hide();

    m_filterBox = new QCheckBox(this);
    identify(m_filterBox, 1140, QStringLiteral("filterBox"));
    m_filterBox->setGeometry(kMargin, 340, 24, kRowHeight);
    auto *filterLabel = new QLabel(text(u"text_filter"), this);
    identify(filterLabel, 1173, QStringLiteral("filterLabel"));
    filterLabel->setGeometry(kMargin + 26, 340, 60, kRowHeight);
    m_filter = new QLineEdit(this);
    identify(m_filter, 1142, QStringLiteral("filter"));
    m_filter->setGeometry(kMargin + 90, 340, 300, kRowHeight);
    auto *clearFilter = new QPushButton(text(u"debugclearfilter"), this);
    identify(clearFilter, 1143, QStringLiteral("clearFilterButton"));
    clearFilter->setGeometry(kMargin + 396, 340, 100, kRowHeight);
    connect(m_filterBox, &QCheckBox::clicked, this, &DebuggerPane::filterChanged);
    connect(m_filter, &QLineEdit::textEdited, this, &DebuggerPane::filterChanged);
    connect(clearFilter, &QPushButton::clicked, this, [this] {
        m_filter->clear();
        filterChanged();
    });
    auto *hint = new QLabel(text(u"debug2"), this);
    identify(hint, 1137, QStringLiteral("listHint"));
    hint->setGeometry(kMargin, 368, kListWidth, 20);

    m_list = new QListWidget(this);
    identify(m_list, 1150, QStringLiteral("variableList"));
    m_list->setGeometry(kMargin, kListTop, kListWidth, 200);
    // Picking a line adds a watch from it; a refresh clears and refills the list, and clearing
    // reports an empty text, so both cases are ignored here.
    connect(m_list, &QListWidget::currentTextChanged, this, [this](const QString &line) {
        if (!m_refreshing && !line.isEmpty())
            m_debugger.AddWatchFromListLine(line.toStdU16String());
    });
    // Minimum size: 8 * 2 + 560 = 576 wide and 392 + 60 = 452 high, enough for every fixed control
    // plus a short list.
    setMinimumSize(kMargin * 2 + kListWidth, kListTop + 60);
}

void DebuggerPane::filterChanged()
{
    // The edits go to the model first, so the refresh under the new filter also uses the current
    // watch expressions.
    takeExpressions();
    m_debugger.SetFilter(m_filterBox->isChecked(), m_filter->text().toStdU16String());
    m_debugger.RefreshVariables();
}

void DebuggerPane::takeExpressions()
{
    for (int k = 0; k < 7; ++k)
        m_debugger.SetWatchExpression(k, m_expressions[std::size_t(k)]->text().toStdU16String());
}

void DebuggerPane::ShowWatch(int slot)
{
    const hostlink::WatchSlot &w = m_debugger.Watch(slot);
    QLineEdit *expression = m_expressions[std::size_t(slot)];
    const QString expressionText = QString::fromStdU16String(w.expression);
    // setText only on a real difference, since it moves the cursor and drops the undo history of
    // an edit the user may be typing in.
    if (expression->text() != expressionText)
        expression->setText(expressionText);
    m_breakBoxes[std::size_t(slot)]->setChecked(w.breakOnChange);
    QLineEdit *value = m_values[std::size_t(slot)];
    value->setText(QString::fromStdU16String(w.value));
    // Shows a long value from its start rather than from its end.
    value->setCursorPosition(0);
    // The palette is copied from the pane's own each time, so a slot no longer marked changed
    // loses its orange background.
    QPalette palette = this->palette();
    if (w.changed)
        palette.setColor(QPalette::Base, QColor::fromRgb(kChangedColour));
    value->setPalette(palette);
}

void DebuggerPane::BeginVariableRefresh()
{
    m_refreshing = true;
    // Saved so EndVariableRefresh can return the list to where the user had scrolled it.
    m_topIndex = m_list->verticalScrollBar()->value();
    m_list->setUpdatesEnabled(false);
    // The sink's reset reaches its handler, which clears m_list; the direct clear below empties
    // the list in any case.
    if (m_sink)
        platform::Send(m_sink->handle(), platform::kLbResetContent, 0, 0); // a plain call
    m_list->clear();
}

void DebuggerPane::EndVariableRefresh()
{
    // Restores the saved position after the refill; the scroll bar clamps a value beyond the new
    // range to its maximum.
    m_list->verticalScrollBar()->setValue(m_topIndex);
    m_list->setUpdatesEnabled(true);
    // Cleared last, so selection changes caused by the refill itself never add watches.
    m_refreshing = false;
}

void DebuggerPane::ShowStopInfo(const QString &info)
{
    m_stopInfo->setText(info);
    // An empty text hides the field, so no blank row is shown.
    m_stopInfo->setVisible(!info.isEmpty());
}

void DebuggerPane::ShowRuntimeText(const QString &info)
{
    m_runtimeText->setText(info);
    m_runtimeText->setVisible(!info.isEmpty());
}

void DebuggerPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the list follows the height: at 600 high it is 600 - 392 - 8 = 200 tall, and below 440
    // the 40-pixel floor holds.
    m_list->setGeometry(kMargin, kListTop, kListWidth, std::max(40, height() - kListTop - kMargin));
}

void DebuggerPane::keyPressEvent(QKeyEvent *event)
{
    // Return or Enter evaluates every watch with the edits' current texts and is consumed here;
    // any other key goes on to QWidget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        takeExpressions();
        m_debugger.EvaluateAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tovix::shell
