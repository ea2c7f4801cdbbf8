/*
 * Shows editor views as tabs of a QTabWidget whose bar paints each tab in a colour. Each view
 * carries its colours as dynamic properties: an automatic pastel set when it is added, and an
 * optional own colour that overrides it. Because the colours live on the view, they follow it when
 * tabs are moved. While painting, the custom bar asks its parent DocumentTabs for each tab's
 * colour. The widget emits activeTitleChanged when the active tab or its text changes.
 */
#include "shell/frame/DocumentTabs.h"

#include <QMenu>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolButton>

namespace tovix::shell {
namespace {

// These are property names on the view widgets. Keeping colours on the view rather than by index
// survives reordering and the closing of other tabs.
constexpr const char *kOwnColour = "tovixTabColour";
constexpr const char *kAutoColour = "tovixAutoColour";

const QRgb kPastels[] = {0xffdbe8fb, 0xffe2f3dc, 0xfffbeed5, 0xffeadcf6,
                         0xffd7f1f1, 0xfff6dde9, 0xfff1f0d4};

} // namespace

DocumentTabBar::DocumentTabBar(QWidget *parent) : QTabBar(parent)
{
    setDocumentMode(true);
    setExpanding(false);
    setElideMode(Qt::ElideMiddle);
    setSelectionBehaviorOnRemove(QTabBar::SelectPreviousTab);
}

// Draws each tab in three passes: the style's shape, then the colour fill and the active marker,
// then the label. This order keeps the text on top of the fill.
void DocumentTabBar::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    // After setTabBar the bar is a child of the tab widget. Under any other parent only shapes and
    // labels are drawn.
    auto *tabs = qobject_cast<DocumentTabs *>(parentWidget());
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab option;
        initStyleOption(&option, i);
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        if (tabs) {
            QColor colour = tabs->tabColour(tabs->widget(i));
            if (colour.isValid()) {
                // Inactive tabs get the colour at alpha 200 of 255 so the active one stands out.
                // The active tab also gets a two-pixel highlight strip along its top.
                if (i != currentIndex())
                    colour.setAlpha(200);
                painter.fillRect(option.rect.adjusted(1, 2, -1, 0), colour);
            }
            if (i == currentIndex())
                painter.fillRect(
                    QRect(option.rect.left() + 1, option.rect.top(), option.rect.width() - 2, 2),
                    palette().color(QPalette::Highlight));
        }
        // A fixed dark text colour keeps labels readable on the light fills whatever the palette.
        option.palette.setColor(QPalette::WindowText, QColor(30, 30, 30));
        option.palette.setColor(QPalette::ButtonText, QColor(30, 30, 30));
        painter.drawControl(QStyle::CE_TabBarTabLabel, option);
    }
}

DocumentTabs::DocumentTabs(QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("DocumentTabs"));
    setTabBar(new DocumentTabBar(this));
    setDocumentMode(true);
    setTabsClosable(true);
    setMovable(true);
    // The document menu lists every open view.
    auto *menuButton = new QToolButton(this);
    menuButton->setText(QStringLiteral("\u25be"));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(menuButton);
    // The menu is rebuilt each time it opens, so it matches the current tabs and their order. Each
    // action captures its widget, not an index.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (int i = 0; i < count(); ++i) {
            QAction *a = menu->addAction(tabText(i));
            a->setCheckable(true);
            a->setChecked(i == currentIndex());
            QWidget *w = widget(i);
            connect(a, &QAction::triggered, this, [this, w] { setCurrentWidget(w); });
        }
    });
    menuButton->setMenu(menu);
    setCornerWidget(menuButton, Qt::TopRightCorner);
    // Only the active tab shows its close button.
    connect(this, &QTabWidget::currentChanged, this, [this](int current) {
        for (int i = 0; i < count(); ++i) {
            if (QWidget *b = tabBar()->tabButton(i, QTabBar::RightSide))
                b->setVisible(i == current);
        }
        emit activeTitleChanged(activeTitle());
    });
}

int DocumentTabs::addDocument(QWidget *view, const QString &title, const QString &path)
{
    // Colours are handed out in turn and the counter never goes back: with seven pastels, the
    // eighth document added gets the first colour again.
    view->setProperty(kAutoColour, QColor::fromRgb(kPastels[m_nextColour++ % std::size(kPastels)]));
    const int index = addTab(view, title);
    setTabToolTip(index, path);
    setCurrentIndex(index);
    return index;
}

void DocumentTabs::setTitle(QWidget *view, const QString &title)
{
    const int index = indexOf(view);
    // Views not in the tabs are ignored, and an unchanged text emits nothing.
    if (index < 0 || tabText(index) == title)
        return;
    setTabText(index, title);
    if (index == currentIndex())
        emit activeTitleChanged(title);
}

QString DocumentTabs::activeTitle() const
{
    const int index = currentIndex();
    return index < 0 ? QString() : tabText(index);
}

void DocumentTabs::setPath(QWidget *view, const QString &path)
{
    const int index = indexOf(view);
    if (index >= 0)
        setTabToolTip(index, path);
}

void DocumentTabs::setTabColour(QWidget *view, const QColor &colour)
{
    // Storing an invalid colour makes tabColour fall back to the automatic one. The update
    // repaints the bar with the new colour.
    view->setProperty(kOwnColour, colour);
    tabBar()->update();
}

QColor DocumentTabs::tabColour(QWidget *view) const
{
    if (!view)
        return {};
    const QColor own = view->property(kOwnColour).value<QColor>();
    return own.isValid() ? own : automaticColour(view);
}

QColor DocumentTabs::automaticColour(QWidget *view) const
{
    return view ? view->property(kAutoColour).value<QColor>() : QColor();
}

} // namespace tovix::shell
