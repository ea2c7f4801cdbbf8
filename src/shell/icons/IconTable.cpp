/*
 * Parses icons.csv into an IconTable in three passes: split every line, count the code rows from
 * the second line on, then take the names from the header column that matches the language code.
 * Every failure is reported through the callback, and whatever was built so far is returned, so
 * the caller always gets a table whose names list matches its codes list in size, even when it is
 * empty.
 */
#include "shell/icons/IconTable.h"

#include "core/FileReading.h"
#include "core/LocalizationManager.h"
#include "core/Resources.h"

#include <QBuffer>

namespace tovix::shell {
namespace {

// Returned by code() for any index outside the table.
const QString kUnknownCode = QStringLiteral("@??@");

// Splits one line as ui.csv is split; a quotation mark left open at the end of the line
// makes the line unsplittable (nullopt), since its last field has no end.
std::optional<QStringList> splitLine(QStringView line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // A backslash before a quote or a backslash keeps both characters, so that quote does not
        // switch quoting: a\"b;c splits into a\"b and c.
        if (c == u'\\' && i + 1 < line.size() && (line[i + 1] == u'"' || line[i + 1] == u'\\')) {
            field += c;
            field += line[++i];
        } else if (c == u'"') {
            // The quotation mark itself is dropped from the field.
            quoted = !quoted;
        } else if (c == u';' && !quoted) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    if (quoted)
        return std::nullopt;
    fields << field;
    return fields;
}

} // namespace

QString IconTable::code(int index) const
{
    return index >= 0 && index < codes.size() ? codes[index] : kUnknownCode;
}

QString IconTable::name(int index) const
{
    return index >= 0 && index < names.size() ? names[index] : QString();
}

IconTable LoadIconTable(const QString &path, const QString &languageCode,
                        const IconTableReport &report)
{
    IconTable table;
    // The bounded reader refuses a named pipe or a device in the table's place at once.
    core::FileBytes bytes;
    // The cap is 64u << 20 = 67,108,864 bytes.
    if (!path.isEmpty())
        bytes = core::ReadFileBytes(path, 64u << 20);
    // Reading from a buffer in memory lets readLine split lines without touching the file again.
    QBuffer file(&bytes.bytes);
    if (path.isEmpty() || !bytes.ok() || !file.open(QIODevice::ReadOnly)) {
        report(QStringLiteral("Failed to load icons.csv file. Please check if CSV file is present "
                              "in the install directory or if it is corrupted."),
               PromptIcon::None);
        return table;
    }

    // Read and split every line; a line that can't be split ends the reading.
    std::vector<QStringList> lines;
    while (!file.atEnd()) {
        QByteArray raw = file.readLine();
        // LF is stripped before CR, so CRLF and LF endings give the same text.
        if (raw.endsWith('\n'))
            raw.chop(1);
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw);
        std::optional<QStringList> fields = splitLine(line);
        if (!fields) {
            report(QStringLiteral("Failed to fill langData, Check if icons.csv is corrupted. "
                                  "Error Line: ") +
                       line + u'\n' + QStringLiteral("a quotation mark is not closed"),
                   PromptIcon::Error);
            // Lines before the unsplittable one stay in use; everything from it on is ignored.
            break;
        }
        lines.push_back(std::move(*fields));
    }
    if (lines.empty())
        return table;

    // Codes: from the second line while lines are there and not empty.
    int count = 0;
    while (count + 1 < int(lines.size()) && count < kMaxIcons) {
        const QStringList &fields = lines[size_t(count) + 1];
        // An empty line splits into one empty field.
        if (fields.size() == 1 && fields[0].isEmpty())
            break;
        ++count;
    }
    // Only a further non-empty row beyond 2000 is reported; exactly 2000 rows followed by the end
    // of the file or an empty line stay silent.
    if (count == kMaxIcons && count + 1 < int(lines.size()) &&
        !(lines[size_t(count) + 1].size() == 1 && lines[size_t(count) + 1][0].isEmpty())) {
        report(QStringLiteral("Failed to fill IconShorts Array, Check if icons.csv is corrupted.\n "
                              "Error at index %1:\n")
                       .arg(count) +
                   QStringLiteral("more than %1 icons; the rest is not read").arg(kMaxIcons),
               PromptIcon::Error);
    }
    table.codes.reserve(count);
    for (int n = 0; n < count; ++n)
        table.codes << lines[size_t(n) + 1][0];
    // Names are sized before the language lookup, so a missing column still leaves names as long
    // as codes.
    table.names = QStringList(count, QString());

    // Names: the column of the user's language.
    const qsizetype column = lines[0].indexOf(languageCode);
    if (column < 0) {
        report(QStringLiteral("Failed to find langKey index in CSV, Check if icons.csv is "
                              "corrupted. \n Exception: Failed to locate language Key"),
               PromptIcon::Error);
        return table;
    }
    for (int n = 0; n < count; ++n) {
        const QStringList &fields = lines[size_t(n) + 1];
        if (column >= fields.size()) {
            report(
                QStringLiteral("Failed to fill IconNames Array, Check if icons.csv is "
                               "corrupted.\n Error at index %1:\n")
                        .arg(n) +
                    QStringLiteral("line %1 has no field for \"%2\"").arg(n + 2).arg(languageCode),
                PromptIcon::Error);
            break;
        }
        table.names[n] = fields[column];
    }
    return table;
}

IconTable LoadIconTableForLanguage(int appLanguage, const IconTableReport &report)
{
    // The column code comes from the application's language table entry for the given id.
    const QString code = QString::fromUtf16(core::languageById(appLanguage).code);
    return LoadIconTable(core::ResourcePath(QStringLiteral("icons.csv")), code, report);
}

} // namespace tovix::shell
