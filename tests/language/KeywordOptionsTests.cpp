/*
 * Checks the helpers behind the caret line. KeywordOptionsOfLine builds the option popup for the
 * keyword on a line, or a message when there is none. DocumentationAddress and
 * DocumentationStartPage build web or local manual links for a help language. The setting mappers
 * turn stored numbers into languages and display modes. LookUpDocumentation combines keyword
 * recognition with the address, or with a message that proposes the nearest keyword.
 */
#include "language/KeywordOptions.h"

#include "core/LocalizationManager.h"
#include "core/UiText.h"
#include "language/helpcollect.h"

#include <gtest/gtest.h>

using namespace tovix::language;

TEST(KeywordOptionsTest, OptionsPopupOfTheCaretLine)
{
    // The popup texts come from the localisation table, so it must be loaded before messages are
    // compared; ASSERT stops the test if loading fails.
    ASSERT_TRUE(tovix::core::LocalizationManager::Instance().LoadTable(QStringLiteral("ui.csv")));
    helpcollect catalogue;
    // Leading blanks and upper case do not hinder recognition, and the docu item shows the keyword
    // in lower case. The expected options are in letter order when the leading dash is ignored.
    const KeywordOptionsPopup pos = KeywordOptionsOfLine(u"  POS F[a] (1,1)", catalogue);
    ASSERT_TRUE(pos.show);
    EXPECT_EQ(pos.docuItemText, u"Show docu \"pos\"");
    EXPECT_EQ(pos.options,
              QStringList({"-box", "height=", "-text", "-triple", "-value", "width="}));

    // A known keyword without options gives no popup, only a message that names it.
    const KeywordOptionsPopup using_ = KeywordOptionsOfLine(u"using A = [b]", catalogue);
    EXPECT_FALSE(using_.show);
    EXPECT_EQ(using_.message, u"No options available for keyword \"using\"");

    // A misspelled keyword gives the "keywordnotfound" UI text instead of a popup.
    const KeywordOptionsPopup unknown = KeywordOptionsOfLine(u"inputfeld (1,1)", catalogue);
    EXPECT_FALSE(unknown.show);
    EXPECT_EQ(unknown.message, tovix::core::UiText(u"keywordnotfound"));
}

TEST(KeywordOptionsTest, DocumentationAddresses)
{
    const QString web = QStringLiteral("https://docs.example.org/");
    const QString local = QStringLiteral("file:///opt/tovix/manual");
    struct Case
    {
        QString base;
        HelpLanguage language;
        const char16_t *key;
        const char16_t *expected;
    };
    // On the web, addresses use index_docu_e, _d or _f with "keyword=" or "opentip=". Some keys
    // land on another keyword's page (endif on If, retry on Retry_on_error, label on goto). Keys
    // beginning with "mirelo" go to tip pages; German points at the pages titled "(English)"; a
    // method name after the control becomes a lower-case "#" anchor. A local base gives plain page
    // files instead.
    const Case cases[] = {
        {web, HelpLanguage::English, u"endif",
         u"https://docs.example.org/docu_e/index_docu_e.html?keyword=If"},
        {web, HelpLanguage::German, u"retry",
         u"https://docs.example.org/docu_d/index_docu_d.html?keyword=Retry_on_error"},
        {web, HelpLanguage::French, u"label",
         u"https://docs.example.org/docu_f/index_docu_f.html?keyword=goto"},
        {web, HelpLanguage::English, u"mirelo",
         u"https://docs.example.org/docu_e/index_docu_e.html?opentip=Tips,%20Tricks%20and%20"
         u"Samples;Native%20Control%20Interface;tip_nci_1.html"},
        {web, HelpLanguage::German, u"mirelo.gridcontrol.getselectedvalue",
         u"https://docs.example.org/docu_d/index_docu_d.html?opentip=Tips,%20Tricks%20and%20"
         u"Samples%20(English);Native%20Control%20Interface%20(English);tip_nci_20.html"
         u"#getselectedvalue"},
        {web, HelpLanguage::English, u"mirelo.treecontrol",
         u"https://docs.example.org/docu_e/"
         u"index_docu_e.html?opentip=Tips,%20Tricks%20and%20Samples;Native%20Control%20"
         u"Interface;tip_nci_21.html"},
        {local, HelpLanguage::English, u"else", u"file:///opt/tovix/manual/docu_e/if.html"},
        {local, HelpLanguage::French, u"inputfield",
         u"file:///opt/tovix/manual/docu_f/inputfield.html"},
        {local, HelpLanguage::English, u"mirelo.textcontrol.gettext",
         u"file:///opt/tovix/manual/docu_e/callvb.html#gettext"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DocumentationAddress(c.base, c.language, c.key), QString::fromUtf16(c.expected));

    // Setting 2 is German on the web, setting 1 is English locally, and setting 4 is not a
    // language, so the result is an empty string.
    EXPECT_EQ(DocumentationStartPage(web, 2),
              u"https://docs.example.org/docu_d/index_docu_d.html?opendocu=doc_gui1.html");
    EXPECT_EQ(DocumentationStartPage(local, 1), u"file:///opt/tovix/manual/docu_e/index.html");
    EXPECT_EQ(DocumentationStartPage(web, 4), QString());
    // An unknown language setting (7) falls back to English.
    EXPECT_EQ(HelpLanguageFromSetting(7), HelpLanguage::English);
    EXPECT_EQ(HelpDisplayFromSetting(1), HelpDisplay::HelpWindow);
    EXPECT_EQ(HelpDisplayFromSetting(2), HelpDisplay::DefaultBrowser);
    // Only setting 1 chooses the help window; 0 and 2 both give the default browser.
    EXPECT_EQ(HelpDisplayFromSetting(0), HelpDisplay::DefaultBrowser);
}

TEST(KeywordOptionsTest, DocuLookupOfTheCaretLine)
{
    helpcollect catalogue;
    const QString web = QStringLiteral("https://d.example");
    EXPECT_EQ(LookUpDocumentation(u"  endif", catalogue, web, HelpLanguage::English).address,
              u"https://d.example/docu_e/index_docu_e.html?keyword=If");
    // The method after the control, SetFocus, is lowered into the anchor of the tip page.
    EXPECT_TRUE(LookUpDocumentation(u"CallVB x = mirelo.GridControl.SetFocus", catalogue, web,
                                    HelpLanguage::English)
                    .address.endsWith(u"tip_nci_20.html#setfocus"));

    // A stub provider fixes the proposal prefix; every other key comes back as itself. The
    // expected message shows that the lookup appends the proposed keyword and a closing quotation
    // mark to the prefix.
    tovix::core::setUiTextProvider([](QStringView key) {
        return key == u"keywordnotfound_proposal" ? QStringLiteral("Try: \"") : key.toString();
    });
    const DocuLookup typo =
        LookUpDocumentation(u"inputfild (1,1)", catalogue, web, HelpLanguage::English);
    EXPECT_TRUE(typo.address.isEmpty());
    EXPECT_EQ(typo.message, u"Try: \"InputField\"");
    // The empty provider restores the default texts, so later tests do not see the stub.
    tovix::core::setUiTextProvider({});
}
