// The start of the editor up to its windows, and the language menu, without a GUI.
//
// startCoreServices runs the first steps of every start in their fixed order: the
// settings' defaults and the default languages from the user's locale, the text table, the
// stored settings, the stored language. The single-instance guard, the main window and the
// opening of the command line's scripts follow in the application.
#pragma once

#include "core/LocalizationManager.h"
#include "core/Settings.h"

#include <QString>

#include <functional>
#include <optional>

namespace tovix::core {

struct StartupResult
{
    DefaultLanguage localeDefault; // from the user's locale
    bool tableLoaded = false;
    int language = 1; // the language in use from now on
};

// tableFile: "ui.csv" (searched in the resource folders) or an absolute path.
// showMessage receives the start-up message when the table cannot be loaded.
StartupResult startCoreServices(LocalizationManager &texts, Settings &settings,
                                const DefaultLanguage &localeDefault, const QString &tableFile,
                                const std::function<void(const QString &)> &showMessage);

// A command of the language menu: stores the language and its help language. Returns false
// for a command that is not a language command. The running editor keeps its language; the
// caller shows the text of "restart_please".
bool chooseLanguage(Settings &settings, int menuCommand);

// Key of the colouring preset's name on the ribbon, or nullopt for an unknown preset.
std::optional<QStringView> presetNameKey(quint32 preset);

// One command-line argument, from its raw bytes, as a path the editor can open; nullopt when
// the bytes do not make a file name this program can represent (not UTF-8 here): such an
// argument is refused as unreadable, never replaced by a look-alike name.
std::optional<QString> commandLinePath(const QByteArray &raw);

} // namespace tovix::core
