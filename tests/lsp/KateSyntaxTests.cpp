// The Kate syntax definition: the shipped file is the generated one, it names "Tovix" and
// claims no extension, and Debian's KSyntaxHighlighting loads it and colours a script with it.
#include "lsp/KateSyntax.h"

#include "language/helpcollect.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

QString generated()
{
    return tovix::lsp::KateSyntax(tovix::language::helpcollect());
}

} // namespace

// Regenerate: tovix-lsp --write-kate-syntax editors/kate/tovix.xml
TEST(KateSyntax, ShippedDefinitionIsUpToDate)
{
    QFile shipped(QStringLiteral(TOVIX_SOURCE_DIR "/editors/kate/tovix.xml"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString text = generated();
    EXPECT_EQ(QString::fromUtf8(shipped.readAll()), text);

    QXmlStreamReader xml(text);
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), u"language");
    EXPECT_EQ(xml.attributes().value(QStringLiteral("name")), u"Tovix");
    EXPECT_EQ(xml.attributes().value(QStringLiteral("extensions")), u"");
    QStringList items;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"item")
            items << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("InputField")));
    EXPECT_TRUE(items.contains(QStringLiteral("endif")));
}

// The command-line highlighter of KSyntaxHighlighting (Debian: libkf5syntaxhighlighting-tools
// or the KF6 one) finds the definition under the user's data folder and gives every part of a
// script its style; a definition it cannot read gives "Unknown syntax" or no styles at all.
TEST(KateSyntax, KSyntaxHighlightingColoursAScript)
{
    QString tool;
    for (const char *name : {"ksyntaxhighlighter6", "kate-syntax-highlighter"}) {
        tool = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!tool.isEmpty())
            break;
    }
    if (tool.isEmpty())
        GTEST_SKIP() << "no KSyntaxHighlighting command-line tool installed";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.filePath(QStringLiteral("org.kde.syntax-highlighting/syntax"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile definition(folder + QStringLiteral("/tovix.xml"));
    ASSERT_TRUE(definition.open(QIODevice::WriteOnly));
    definition.write(generated().toUtf8());
    definition.close();
    QFile script(home.filePath(QStringLiteral("script.txt")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("Screen SAPMF02K.0100\r\n"
                 "  InputField (1,1) \"a\"\"b\" (1,20) size=4 -upperCase // note\r\n"
                 "  if V[z]\r\n"
                 "    Set V[x] 1\r\n"
                 "  endif.x\r\n");
    script.close();

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(tool,
                  {QStringLiteral("--syntax"), QStringLiteral("Tovix"),
                   QStringLiteral("--output-format"), QStringLiteral("ansi"),
                   QStringLiteral("--syntax-trace"), QStringLiteral("format"), script.fileName()});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString output =
        QString::fromUtf8(process.readAllStandardOutput())
            .remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*[A-Za-z]")));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The trace lines under each line name the style of each piece.
    for (const char *style :
         {"Section", "Keyword", "String", "Escape", "Option", "Comment", "Condition", "Variable"})
        EXPECT_TRUE(output.contains(QString::fromLatin1(style))) << style << "\n"
                                                                 << output.toStdString();
    // "endif.x" is no keyword: a keyword ends at a blank or the line's end.
    const qsizetype last = output.lastIndexOf(QStringLiteral("endif.x"));
    ASSERT_GE(last, 0);
    EXPECT_FALSE(output.mid(last).contains(QStringLiteral("Condition"))) << output.toStdString();
}
