// The icon table (icons.csv) as the icon picker reads it, in two languages.
#include "FuzzSupport.h"

#include "shell/icons/IconTable.h"

using namespace tovix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Both languages read this same file, which is rewritten for each input.
    const std::string path = fuzz::writeScratchFile("icons.csv", fuzz::bytesOf(data, size));
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh_tw")}) {
        const shell::IconTable table =
            shell::LoadIconTable(QString::fromStdString(path), language,
                                 [](const QString &, shell::PromptIcon) {});
        // Runs from -1 to size() inclusive, so one index below the table and one past it are also
        // looked up.
        for (int i = -1; i <= table.size(); ++i) {
            table.code(i);
            table.name(i);
        }
    }
    return 0;
}
