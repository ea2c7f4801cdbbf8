/*
 * Checks the offline manual that ManualPages generates from a helpcollect catalogue. Every
 * documentation address must resolve to a generated page. A generated page must hold its keyword's
 * syntax, options and description. The files shipped under resources/manual must equal the
 * generator output byte for byte.
 */
#include "language/KeywordOptionsManual.h"

#include "language/helpcollect.h"

#include <QFile>

#include <gtest/gtest.h>

#include <set>

using namespace tovix::language;

TEST(KeywordOptionsManualTest, EveryKeywordAddressHasAPage)
{
    const helpcollect catalogue;
    // Relative paths of all generated pages, so that an address can be looked up by the part after
    // the base.
    std::set<QString> paths;
    for (const ManualPage &page : ManualPages(catalogue))
        paths.insert(page.relativePath);
    const QString base = QStringLiteral("file:///m");
    for (HelpLanguage language :
         {HelpLanguage::English, HelpLanguage::German, HelpLanguage::French}) {
        for (int n = 1; n <= catalogue.KeywordCount(); ++n) {
            const QString address =
                DocumentationAddress(base, language, catalogue.Keyword(n).toLower());
            EXPECT_TRUE(paths.count(address.mid(base.size() + 1))) << address.toStdString();
        }
        const QString call =
            DocumentationAddress(base, language, u"mirelo.gridcontrol.getselectedvalue");
        // A method call's address ends in a "#" anchor, so only the part before it has to name a
        // page.
        EXPECT_TRUE(paths.count(call.mid(base.size() + 1).section(u'#', 0, 0)));
        // The start page is built from the setting number, here the enum value cast to int.
        EXPECT_TRUE(paths.count(DocumentationStartPage(base, int(language)).mid(base.size() + 1)));
    }
}

TEST(KeywordOptionsManualTest, PageHoldsSyntaxOptionsAndDescription)
{
    const helpcollect catalogue;
    for (const ManualPage &page : ManualPages(catalogue)) {
        // Only the English input field page and the German using page are inspected here.
        if (page.relativePath == u"docu_e/inputfield.html") {
            EXPECT_TRUE(page.html.contains(u"Adds an input field"));
            // Quotation marks in the syntax line appear escaped as &quot; in the generated HTML.
            EXPECT_TRUE(page.html.contains(u"InputField (row1,col1) &quot;label&quot;"));
            for (const QString &option :
                 catalogue.Options(catalogue.FindKeywordIndex(u"inputfield")))
                EXPECT_TRUE(page.html.contains(QStringLiteral("<code>") + option +
                                               QStringLiteral("</code>")))
                    << option.toStdString();
        }
        if (page.relativePath == u"docu_d/using.html") {
            EXPECT_TRUE(page.html.contains(u"keine Optionen"));
        }
    }
}

// The manual in resources/ is what the generator writes; after a change of the catalogue or
// the templates, run: tovix-check --write-manual resources/manual
TEST(KeywordOptionsManualTest, ShippedManualIsCurrent)
{
    const helpcollect catalogue;
    QStringList stale;
    for (const ManualPage &page : ManualPages(catalogue)) {
        QFile file(QStringLiteral(TOVIX_SOURCE_DIR "/resources/manual/") + page.relativePath);
        // A missing or unreadable file counts as stale, just as a file whose bytes differ from the
        // page's UTF-8 text.
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != page.html.toUtf8())
            stale << page.relativePath;
    }
    EXPECT_TRUE(stale.isEmpty()) << stale.join(u", ").toStdString();
}
