// A script file as the editor opens it (signature, code page, line ends), then the checker and
// the pretty printer over the decoded text.
#include "FuzzSupport.h"

#include "core/ScriptFile.h"
#include "core/UiText.h"
#include "language/CheckerTexts.h"
#include "language/DocumentCheck.h"
#include "language/helpcollect.h"
#include "language/PrettyPrinter.h"

using namespace tovix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0; // larger scripts take longer without reaching other code
    static language::helpcollect *catalogue = [] {
        fuzz::silenceQtMessages();
        core::setUiTextProvider(language::CheckerEnglishText);
        return new language::helpcollect;
    }();
    // The last byte chooses the code page and the printer's mode; the whole input is the file.
    static constexpr int kCodePages[] = {1252, 932, 936, 949, 950, 1250, 1251, 1253, 874};
    const unsigned choice = size > 0 ? data[size - 1] : 0;
    const int codePage = kCodePages[choice % std::size(kCodePages)];
    const core::ScriptLoad load = core::decodeScriptBytes(fuzz::byteArrayOf(data, size), codePage);
    if (!load.ok())
        return 0;
    language::CheckDocument(load.text, QStringLiteral("fuzz.txt"), codePage);
    const auto mode = language::PrettyPrintModeFromSetting(int(choice / 16 % 4));
    language::PrettyPrintText(load.text, mode, *catalogue);
    return 0;
}
