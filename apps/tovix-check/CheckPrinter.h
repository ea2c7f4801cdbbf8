// The report of tovix-check on standard output, in the format of --format.
//
// The checker hands every finding to one printer and never asks which format it writes.
// Text: one line per diagnostic and warning as they come. JSON: one object at the end,
// {"files","diagnostics":[...],"warnings":[{"path","warning"}],"unreadable":[{"path","error"}]}.
// Entries that could not be read are also named on standard error by the checker, whatever
// the format.
#pragma once

#include "core/CommandOptions.h"
#include "language/CheckReport.h"

#include <QString>

#include <cstdio>
#include <memory>

namespace tovix::check {

class CheckPrinter
{
public:
    virtual ~CheckPrinter() = default;
    // A file that was read with a problem (bad bytes) but checked.
    virtual void warning(const QString &path, const QString &text) = 0;
    virtual void diagnostic(const language::CheckRow &row) = 0;
    // An entry that was not checked (its message is on standard error already).
    virtual void unreadable(const QString &path, const QString &reason) = 0;
    // After the last file; files: how many were checked.
    virtual void finish(qsizetype files) = 0;
};

std::unique_ptr<CheckPrinter> MakeCheckPrinter(core::OutputFormat format, std::FILE *out);

} // namespace tovix::check
