// English texts of the checker's messages, for programs that run without the text table.
//
// The command-line checker installs CheckerEnglishText as its text provider until it loads
// the table itself; a key outside this small set is returned as itself.
#pragma once

#include <QString>
#include <QStringView>

namespace tovix::language {

QString CheckerEnglishText(QStringView key);

} // namespace tovix::language
