// Golden files of the checker: every tests/data/checker/NAME.txt beside NAME.expected, the
// rows as tovix-check prints them (the file named by its name only). A mismatch writes the
// actual rows to NAME.expected.new for review.
#include "language/CheckerTexts.h"
#include "language/CheckReport.h"
#include "language/DocumentCheck.h"

#include "core/ScriptFile.h"
#include "core/UiText.h"
#include "support/GoldenFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace tovix::language;

namespace {

QString actualRows(const QString &path, const QString &name)
{
    const tovix::core::ScriptLoad load = tovix::core::loadScriptFile(path, 1252);
    EXPECT_TRUE(load.ok()) << path.toStdString();
    QString out;
    for (const CheckRow &row : MakeCheckRows(CheckDocument(load.text, name, 1252), name))
        out += FormatCheckRow(row) + u'\n';
    return out;
}

} // namespace

TEST(CheckerGolden, ScriptsGiveTheirExpectedRows)
{
    tovix::core::setUiTextProvider(CheckerEnglishText);
    const QDir dir(QStringLiteral(TOVIX_TEST_DATA_DIR "/checker"));
    const QStringList scripts = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    ASSERT_GE(scripts.size(), 4);
    for (const QString &script : scripts) {
        SCOPED_TRACE(script.toStdString());
        const QString base = script.chopped(4);
        const QString actual = actualRows(dir.filePath(script), script);
        EXPECT_TRUE(tovix::testing::MatchesGoldenFile(
            dir.filePath(base + QStringLiteral(".expected")), actual.toUtf8()));
    }
    tovix::core::setUiTextProvider({});
}
