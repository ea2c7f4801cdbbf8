#include "lsp/TextMateGrammar.h"

#include "language/helpcollect.h"

#include <gtest/gtest.h>

#include <QFile>

// The grammar shipped with the VS Code extension is the one the generator writes now
// (regenerate: tovix-lsp --write-grammar editors/vscode/syntaxes/tovix.tmLanguage.json).
TEST(TextMateGrammar, ShippedGrammarIsUpToDate)
{
    QFile shipped(
        QStringLiteral(TOVIX_SOURCE_DIR "/editors/vscode/syntaxes/tovix.tmLanguage.json"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString generated = tovix::lsp::TextMateGrammar(tovix::language::helpcollect());
    EXPECT_EQ(QString::fromUtf8(shipped.readAll()), generated);
    EXPECT_TRUE(generated.contains(QStringLiteral("InputField")));
}
