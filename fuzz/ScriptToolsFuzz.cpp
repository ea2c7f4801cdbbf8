// The tools that read scripts line by line: the include scanner's references, the variables'
// reads and writes, and the elements' records with their XML store.
#include "FuzzSupport.h"

#include "language/helpcollect.h"
#include "tools/ElementRecords.h"
#include "tools/IncludeScanner.h"
#include "tools/VariableUsage.h"

#include <QRegularExpression>
#include <QStringList>

using namespace tovix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    static const language::helpcollect catalogue;
    const QString text = QString::fromUtf8(fuzz::byteArrayOf(data, size));
    std::vector<tools::ElementRecord> records;
    int number = 0;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        ++number;
        const QString lowered = line.toLower();
        tools::ReferencesOfLine(lowered, number == 1);
        tools::ProcessStatementName(lowered.trimmed());
        tools::UsagesOfLine(line);
        records.push_back(
            tools::ElementRecordOfLine(line, number, QStringLiteral("f.txt"), catalogue));
    }
    tools::ElementsXml(QStringLiteral("f.txt"), records);
    for (const tools::ElementRecord &record : records) {
        tools::ScreenElementColumn(record);
        tools::PositionColumn(record);
        tools::ValueColumn(record);
    }
    return 0;
}
