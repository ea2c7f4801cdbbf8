// The icon table of the picker: the code and the name of each SAP icon, read from
// "icons.csv" (beside the program, found like every read-only resource) each time a picker
// window opens.
//
// The file is UTF-8 text split like ui.csv (";" separates, a quotation mark switches quoting
// and is dropped). Its first line names one language code per column after the first field;
// line n + 2 holds the code of icon n in its first field and the icon's name in each
// language's column. At most 2000 icons are read.
//
// Every problem is reported through the given callback with the texts the user sees, and the
// table keeps what could be read: codes default to "@??@", names to empty.
#pragma once

#include "shell/base/Prompts.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tovix::shell {

inline constexpr int kMaxIcons = 2000;

struct IconTable
{
    QStringList codes; // index = icon number; "@??@" where the file gave none
    QStringList names; // same index; empty where the file gave none

    int size() const { return int(codes.size()); }
    QString code(int index) const;
    QString name(int index) const;
};

using IconTableReport = std::function<void(const QString &text, PromptIcon icon)>;

// Reads the table from path for the language whose column code is languageCode ("en",
// "de", ...). An empty path counts as a file that can't be opened.
IconTable LoadIconTable(const QString &path, const QString &languageCode,
                        const IconTableReport &report);

// The same from "icons.csv" among the program's resources, in the language of
// "Tovix Editor.AppLanguage" (appLanguage, 1 to 10).
IconTable LoadIconTableForLanguage(int appLanguage, const IconTableReport &report);

} // namespace tovix::shell
