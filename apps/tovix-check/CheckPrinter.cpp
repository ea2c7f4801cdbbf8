/*
 * Two printers behind the CheckPrinter interface, picked by MakeCheckPrinter from the output
 * format. TextPrinter writes each warning and diagnostic to out at once and does nothing for
 * unreadable entries or the end, since the checker has already put those on standard error.
 * JsonPrinter only collects into three arrays and writes one compact object when finish is called,
 * so no part of a JSON report appears before then.
 */
#include "CheckPrinter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tovix::check {
namespace {

using language::CheckRow;

class TextPrinter final : public CheckPrinter
{
public:
    explicit TextPrinter(std::FILE *out) : m_out(out) {}
    void warning(const QString &path, const QString &text) override
    {
        // Warnings take the same path:line:column shape as diagnostics, placed at 1:1 because they
        // concern the whole file.
        core::WriteText(m_out, QStringLiteral("%1:1:1: warning: %2\n").arg(path, text));
    }
    void diagnostic(const CheckRow &row) override
    {
        core::WriteText(m_out, language::FormatCheckRow(row) + u'\n');
    }
    // Nothing to add: the checker has already written the entry to standard error.
    void unreadable(const QString &, const QString &) override {}
    void finish(qsizetype) override {}

private:
    std::FILE *m_out;
};

class JsonPrinter final : public CheckPrinter
{
public:
    explicit JsonPrinter(std::FILE *out) : m_out(out) {}
    void warning(const QString &path, const QString &text) override
    {
        m_warnings.append(
            QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("warning"), text}});
    }
    void diagnostic(const CheckRow &row) override
    {
        // Each row becomes one object; the error code is written as the number ErrorCodeNumber
        // gives.
        m_diagnostics.append(QJsonObject{
            {QStringLiteral("path"), row.path},
            {QStringLiteral("line"), row.line},
            {QStringLiteral("column"), row.column},
            // the physical line that column counts in (a continuation line of the statement)
            {QStringLiteral("columnLine"), row.columnLine},
            {QStringLiteral("message"), row.record.message},
            {QStringLiteral("messageKey"), row.record.messageKey},
            {QStringLiteral("detail"), row.record.detail},
            {QStringLiteral("code"), language::ErrorCodeNumber(row.record.code)},
            {QStringLiteral("found"), row.record.found},
            {QStringLiteral("suggestion"), row.record.suggestion},
        });
    }
    void unreadable(const QString &path, const QString &reason) override
    {
        m_unreadable.append(
            QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("error"), reason}});
    }
    void finish(qsizetype files) override
    {
        const QJsonObject report{
            {QStringLiteral("files"), files},
            {QStringLiteral("diagnostics"), m_diagnostics},
            {QStringLiteral("warnings"), m_warnings},
            {QStringLiteral("unreadable"), m_unreadable},
        };
        // Compact output keeps the whole report on one line, ended by the newline.
        core::WriteText(
            m_out, QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact)) + u'\n');
    }

private:
    std::FILE *m_out;
    QJsonArray m_diagnostics, m_warnings, m_unreadable;
};

} // namespace

std::unique_ptr<CheckPrinter> MakeCheckPrinter(core::OutputFormat format, std::FILE *out)
{
    // Any format other than Json gets the text printer.
    if (format == core::OutputFormat::Json)
        return std::make_unique<JsonPrinter>(out);
    return std::make_unique<TextPrinter>(out);
}

} // namespace tovix::check
