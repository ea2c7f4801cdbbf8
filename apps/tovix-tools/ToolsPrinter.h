// The results of tovix-tools on standard output, in the format of --format.
//
// Each subcommand hands its records to one printer and never asks which format it writes.
// Text: one line per record as it comes (the layouts are listed by --help). JSON: one object
// per run, written by finish(); which lists it always holds depends on the subcommand
// (search: "errors"; includes: "entries"; variables: "usages", "errors"; elements:
// "elements", "errors"; backups: "backups"). The raw outputs --csv and --xml are no format
// of the printer: they are written as they are.
#pragma once

#include "core/CommandOptions.h"
#include "tools/BackupList.h"
#include "tools/ElementRecords.h"
#include "tools/IncludeScanner.h"
#include "tools/ScriptSearch.h"
#include "tools/VariableUsage.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <memory>

namespace tovix::toolsapp {

// A stream written in blocks of 64 KB (a search prints many short lines).
class BufferedOutput
{
public:
    explicit BufferedOutput(std::FILE *file) : m_file(file) {}
    ~BufferedOutput() { flush(); }
    BufferedOutput(const BufferedOutput &) = delete;
    BufferedOutput &operator=(const BufferedOutput &) = delete;
    void write(const QString &text);
    void line(const QString &text) { write(text + u'\n'); }
    void flush();

private:
    std::FILE *m_file;
    QByteArray m_buffer;
};

class ToolsPrinter
{
public:
    virtual ~ToolsPrinter() = default;
    virtual void searchRow(const tools::SearchRow &row) = 0;
    virtual void searchSummary(const tools::SearchCounts &counts, bool onlyCount) = 0;
    // path: the entry resolved against its parent; details: of that path.
    virtual void includeEntry(const tools::IncludeEntry &entry, const QString &path,
                              const tools::EntryDetails &details) = 0;
    virtual void includeListing(const QString &listing) = 0;
    virtual void includeCopy(int copied, int failed) = 0;
    virtual void variableUsage(const tools::VariableUsage &usage) = 0;
    virtual void element(const tools::ElementRecord &record) = 0;
    virtual void backup(const tools::BackupRow &row) = 0;
    // An entry not read (its message is on standard error already).
    virtual void unreadable(const QString &path, const QString &reason) = 0;
    virtual void finish() = 0;
};

// subcommand: "search", "includes", ...: the lists a JSON report always holds.
std::unique_ptr<ToolsPrinter> MakeToolsPrinter(core::OutputFormat format, const QString &subcommand,
                                               BufferedOutput &out);

// The kind of an include entry as the listing and JSON write it: root, external-script, ...
QString IncludeKindName(tools::IncludeEntryKind kind);

} // namespace tovix::toolsapp
