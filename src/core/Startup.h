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
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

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
// argument is refused as unreadable, never replaced by a look-alike name. On Windows the
// bytes are UTF-8 (editorArguments reads the wide command line), so is a handed-over folder.
std::optional<QString> commandLinePath(const QByteArray &raw);

// The editor's arguments after its name, once the QApplication has taken its own options
// out: on Windows from the wide command line in UTF-8 (argv holds the 8-bit code page, where
// a name outside it has lost its characters), elsewhere argv's bytes as they are.
std::vector<std::string> editorArguments(int argc, char **argv);

// The arguments of a command-line program (no QCoreApplication), as text: on Windows from the
// wide command line, elsewhere decoded from the locale's encoding.
QStringList programArguments(int argc, char **argv);

} // namespace tovix::core
