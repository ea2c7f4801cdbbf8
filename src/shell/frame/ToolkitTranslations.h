// The toolkit's own texts (the buttons of message boxes, the standard file, font, colour and
// print dialogs) in the editor's interface language, from Qt's translation catalogues
// ("qtbase_<locale>.qm", packaged by Debian in qt6-translations-l10n).
#pragma once

#include <QString>

namespace tovix::shell {

// Locale of the catalogue for an interface language id (1 to 10; others count as English):
// "de", "pt_BR", "zh_CN", ...
QString toolkitLocaleName(int languageId);

// Replaces the catalogue in use by the one of the language. English needs none. Returns
// false when the language's catalogue cannot be loaded (the texts then stay English).
bool installToolkitTranslations(int languageId);

} // namespace tovix::shell
