// Writing a result list to a file as the tools export it: UTF-8 with a byte-order mark,
// CR LF after every line, an optional header line, then one line per row with its fields
// joined by semicolons (not quoted). The file is written whole or not at all.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tovix::shell {

// True when written; otherwise error holds the system's text for the failure.
bool WriteCsvFile(const QString &path, const QString &headerLine, const QList<QStringList> &rows,
                  QString *error = nullptr);

} // namespace tovix::shell
