// The visual styles of the main window. The style commands map to looks of
// ours: a palette and a style sheet for the ribbon, the caption bar and the document tabs.
// The black look is dark. The chosen id is stored in the profile as "ApplicationLook".
#pragma once

#include "core/CommandIds.h"

#include <QString>

class QWidget;

namespace tovix::shell {

inline constexpr int kDefaultAppLook = core::cmd::LookBlue;

struct AppLook
{
    int id;
    bool dark;
    const char *window; // frame background
    const char *ribbon; // ribbon background
    const char *accent; // application button, selected tab
    const char *text;
    const char *panelText;
};

// The look of a style command id; unknown ids get the default look.
const AppLook &appLookFor(int id);

// Applies palette and style sheet to the application and its top-level window.
void applyAppLook(QWidget *mainWindow, int id);

} // namespace tovix::shell
