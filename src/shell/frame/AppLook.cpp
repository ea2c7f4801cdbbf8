/*
 * Turns a fixed table of looks, keyed by style command id, into application-wide state: the Fusion
 * style, a palette based on Fusion's standard palette, and one style sheet. The sheet's
 * placeholders are filled from the look and from three derived colours. appLookFor falls back to
 * the first table entry, so applyAppLook always has a look to apply. Style, palette and sheet are
 * all set on the application, so every widget changes, not only the window passed in.
 */
#include "shell/frame/AppLook.h"

#include "core/CommandIds.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace tovix::shell {
namespace {

// Each entry is ordered as id, dark flag, window, ribbon, accent, text, panel text. The first
// entry is what unknown ids receive.
const AppLook kLooks[] = {
    {core::cmd::LookBlue, false, "#dfe9f5", "#f3f7fc", "#2b579a", "#1e1e1e", "#4a5a70"},
    {core::cmd::LookBlack, true, "#252526", "#2d2d30", "#3d7ad6", "#e6e6e6", "#a0a0a0"},
    {core::cmd::LookSilver, false, "#e6e8ec", "#f5f6f7", "#5b6770", "#1e1e1e", "#5b6770"},
    {core::cmd::LookAqua, false, "#dcf0f2", "#f2fafb", "#0f7c8c", "#1e1e1e", "#3f6f76"},
    {core::cmd::LookVs2008, false, "#d6dbe9", "#eef0f6", "#3e4f7a", "#1e1e1e", "#4d5a7a"},
    {core::cmd::LookWindows7, false, "#f0f0f0", "#ffffff", "#1979ca", "#1e1e1e", "#606060"},
};

} // namespace

const AppLook &appLookFor(int id)
{
    for (const AppLook &look : kLooks) {
        if (look.id == id)
            return look;
    }
    return kLooks[0];
}

void applyAppLook(QWidget *mainWindow, int id)
{
    const AppLook &look = appLookFor(id);
    // The style must be set before the palette is read, so that standardPalette comes from Fusion
    // and not from the previous style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette pal = QApplication::style()->standardPalette();
    const QColor window(look.window);
    const QColor text(look.text);
    pal.setColor(QPalette::Window, window);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Button, QColor(look.ribbon));
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::Highlight, QColor(look.accent));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::ToolTipBase, look.dark ? QColor("#3c3c3c") : QColor("#ffffe1"));
    pal.setColor(QPalette::ToolTipText, text);
    // Only dark looks override Base, AlternateBase, Text, BrightText and the disabled colours.
    // Light looks keep Fusion's values for those roles.
    if (look.dark) {
        pal.setColor(QPalette::Base, QColor("#1e1e1e"));
        pal.setColor(QPalette::AlternateBase, QColor("#2a2a2a"));
        pal.setColor(QPalette::Text, text);
        pal.setColor(QPalette::BrightText, Qt::white);
        pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor("#777777"));
        pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor("#777777"));
        pal.setColor(QPalette::Disabled, QPalette::Text, QColor("#777777"));
    }
    QApplication::setPalette(pal);

    // The placeholders %1 to %8 take the arg values in order: window, ribbon, accent, text, panel
    // text, separator, checked background, caption background. A look's colour therefore changes
    // every rule that uses its number.
    const QString sheet = QStringLiteral(
        "#RibbonBar { background: %2; border-bottom: 1px solid %6; }"
        "#RibbonTop { background: %1; }"
        "#RibbonPages { background: %2; }"
        "#RibbonAppButton { background: %3; color: white; font-weight: bold; padding: 4px 14px;"
        " border: none; border-radius: 3px; }"
        "#RibbonAppButton::menu-indicator { image: none; }"
        "#RibbonTabs::tab { padding: 5px 14px; border: none; color: %4; background: transparent; }"
        "#RibbonTabs::tab:selected { background: %2; border-top: 2px solid %3; }"
        "#RibbonPanel { border-right: 1px solid %6; }"
        "#RibbonPanelTitle { color: %5; font-size: 11px; }"
        "#RibbonPages QToolButton { color: %4; padding: 2px; }"
        "#RibbonPages QToolButton:checked { background: %7; border: 1px solid %3; }"
        "#CaptionBar { background: %8; border-bottom: 1px solid %6; }"
        "#CaptionBarText { color: %4; }"
        "QStatusBar { background: %3; color: white; }"
        "QStatusBar QLabel { color: white; padding: 0 6px; }");
    // For light looks the separator is the window colour darkened by a factor of 1.15. The checked
    // background is the accent lightened by a factor of 1.9.
    const QColor sep = look.dark ? QColor("#3f3f46") : QColor(look.window).darker(115);
    const QColor checked = look.dark ? QColor("#3e3e42") : QColor(look.accent).lighter(190);
    const QColor caption = look.dark ? QColor("#333337") : QColor("#fff8dc");
    // The multi-argument arg fills every occurrence of a placeholder, so %2 and %3 reach several
    // rules at once.
    qApp->setStyleSheet(sheet.arg(look.window, look.ribbon, look.accent, look.text, look.panelText,
                                  sep.name(), checked.name(), caption.name()));
    // A null window is allowed: palette and sheet are still applied, and only the explicit repaint
    // is skipped.
    if (mainWindow)
        mainWindow->update();
}

} // namespace tovix::shell
