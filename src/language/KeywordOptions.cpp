/*
 * Turns the first word of a statement into help: a popup of a keyword's options, a documentation
 * address, or a message when neither applies. GetLineKeyword is the shared first step.
 * LookUpDocumentation prefers a control-call key to a keyword and hands either to
 * DocumentationAddress. That function builds one page per keyword when the base is a file: URL,
 * and a hosted index page with query arguments otherwise; the language picks the docu_d, docu_f or
 * docu_e folder under the base.
 */
#include "language/KeywordOptions.h"

#include "core/Resources.h"
#include "core/UiText.h"
#include "language/Completion.h"
#include "language/helpcollect.h"
#include "language/TextScan.h"

#include <QFileInfo>
#include <QUrl>

namespace tovix::language {

// keyword stays empty unless the catalogue finds an index for the first word; word keeps the first
// word as typed, so "IF" gives word "IF" and keyword "if".
LineKeyword GetLineKeyword(QStringView statement, const helpcollect &catalogue, bool withCallKeys)
{
    LineKeyword result;
    const QStringView first = FirstWord(statement);
    result.isEmpty = first.isEmpty();
    result.word = first.toString();
    if (catalogue.FindKeywordIndex(first) >= 0)
        result.keyword = first.toString().toLower();
    // Only the documentation lookup asks for the call key; the options popup passes false.
    if (withCallKeys)
        result.callKey = ControlCallDocumentationKey(statement);
    return result;
}

KeywordOptionsPopup KeywordOptionsOfLine(QStringView statement, const helpcollect &catalogue)
{
    KeywordOptionsPopup popup;
    const LineKeyword line = GetLineKeyword(statement, catalogue, false);
    if (line.keyword.isEmpty()) {
        popup.message = core::UiText(u"keywordnotfound");
        return popup;
    }
    popup.keyword = line.keyword;
    const int number = catalogue.FindKeywordIndex(line.keyword);
    popup.options = catalogue.Options(number);
    // One command id per option, both ends included: if the ids ran from 100 to 119, at most 20
    // options would be kept and the rest dropped.
    const int maxOptions = kLastOptionCommandId - kFirstOptionCommandId + 1;
    if (popup.options.size() > maxOptions)
        popup.options.resize(maxOptions);
    const QString quoted = u'"' + line.keyword + u'"';
    // A known keyword without options gives a message naming it in quotes, and show stays false.
    if (popup.options.isEmpty()) {
        popup.message = core::UiText(u"no_options_for_keyword").arg(quoted);
        return popup;
    }
    // show is set only here, after both the unknown-keyword and the no-options cases have
    // returned.
    popup.show = true;
    popup.docuItemText = core::UiText(u"string_opendocu_keyword") + u' ' + quoted;
    return popup;
}

QString DocumentationPageName(QStringView keyword)
{
    // Keywords without a page of their own go to the page that covers them; the comparisons ignore
    // case, and any other word passes through as typed.
    if (keyword.compare(u"endif", Qt::CaseInsensitive) == 0 ||
        keyword.compare(u"else", Qt::CaseInsensitive) == 0)
        return QStringLiteral("If");
    if (keyword.compare(u"retry", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Retry_on_error");
    if (keyword.compare(u"label", Qt::CaseInsensitive) == 0)
        return QStringLiteral("goto");
    return keyword.toString();
}

HelpLanguage HelpLanguageFromSetting(int value)
{
    // Settings outside 1 to 3, such as 0 or 4, fall back to English.
    return (value >= 1 && value <= 3) ? HelpLanguage(value) : HelpLanguage::English;
}

bool IsLocalDocumentationBase(QStringView base)
{
    return base.startsWith(u"file:", Qt::CaseInsensitive);
}

namespace {

QString folderOf(HelpLanguage language)
{
    // English, and any value the switch does not name, end at docu_e.
    switch (language) {
    case HelpLanguage::German:
        return QStringLiteral("docu_d");
    case HelpLanguage::French:
        return QStringLiteral("docu_f");
    case HelpLanguage::English:
        break;
    }
    return QStringLiteral("docu_e");
}

QString trimmedBase(QStringView base)
{
    QString b = base.toString();
    while (b.endsWith(u'/'))
        b.chop(1);
    return b;
}

// The tip page of a control-interface documentation key.
QString tipPage(const QStringList &parts)
{
    // value() gives an empty string for a key without a dot, which falls to the general page.
    const QString control = parts.value(1);
    if (control == u"gridcontrol")
        return QStringLiteral("tip_nci_20.html");
    if (control == u"treecontrol")
        return QStringLiteral("tip_nci_21.html");
    if (control == u"toolbarcontrol")
        return QStringLiteral("tip_nci_22.html");
    if (control == u"textcontrol")
        return QStringLiteral("tip_nci_23.html");
    return QStringLiteral("tip_nci_1.html");
}

} // namespace

QString DocumentationAddress(QStringView base, HelpLanguage language, QStringView keywordOrKey)
{
    const QString folder = folderOf(language);
    const QString root = trimmedBase(base) + u'/' + folder;
    const bool isCall = keywordOrKey.startsWith(u"mirelo", Qt::CaseInsensitive);
    const bool isOData = keywordOrKey.startsWith(u"odata", Qt::CaseInsensitive);
    // parts is the lowercased key split at dots, so "Mirelo.TreeControl.AddItem" gives three
    // parts, the third becoming the anchor.
    const QStringList parts = keywordOrKey.toString().toLower().split(u'.');
    if (IsLocalDocumentationBase(base)) {
        // The shipped manual: one file per page; calls go to the CallVB page.
        const QString page = isCall || isOData ? QStringLiteral("callvb")
                                               : DocumentationPageName(keywordOrKey).toLower();
        QString address = root + u'/' + page + QStringLiteral(".html");
        // In the local layout only call keys get an anchor; an OData key always ends at the plain
        // callvb page.
        if (isCall && parts.size() >= 3)
            address += u'#' + parts[2];
        return address;
    }
    const QString index = root + QStringLiteral("/index_") + folder + QStringLiteral(".html");
    const QString suffix =
        language == HelpLanguage::English ? QString() : QStringLiteral("%20(English)");
    const QString tips = QStringLiteral("?opentip=Tips,%20Tricks%20and%20Samples") + suffix;
    if (isOData)
        return index + tips + QStringLiteral("%3Btip_sapodata.html");
    if (isCall) {
        // For English and the key "mirelo.gridcontrol.x" this appends
        // "?opentip=Tips,%20Tricks%20and%20Samples;Native%20Control%20Interface;tip_nci_20.html#x"
        // to the index.
        QString address = index + tips + QStringLiteral(";Native%20Control%20Interface") + suffix +
                          u';' + tipPage(parts);
        if (parts.size() >= 3)
            address += u'#' + parts[2];
        return address;
    }
    // Here the page name keeps the key's case; the local layout lowercases it.
    return index + QStringLiteral("?keyword=") + DocumentationPageName(keywordOrKey);
}

QString DocumentationStartPage(QStringView base, int helpLanguageSetting)
{
    // An out-of-range setting gives an empty string here, not the English page that
    // HelpLanguageFromSetting would choose.
    if (helpLanguageSetting < 1 || helpLanguageSetting > 3)
        return {};
    const QString folder = folderOf(HelpLanguage(helpLanguageSetting));
    const QString root = trimmedBase(base) + u'/' + folder;
    if (IsLocalDocumentationBase(base))
        return root + QStringLiteral("/index.html");
    return root + QStringLiteral("/index_") + folder +
           QStringLiteral(".html?opendocu=doc_gui1.html");
}

DocuLookup LookUpDocumentation(QStringView statement, const helpcollect &catalogue,
                               QStringView base, HelpLanguage language)
{
    DocuLookup result;
    const LineKeyword line = GetLineKeyword(statement, catalogue, true);
    if (!line.callKey.isEmpty()) {
        result.address = DocumentationAddress(base, language, line.callKey);
    } else if (!line.keyword.isEmpty()) {
        result.address = DocumentationAddress(base, language, line.keyword);
    } else {
        // An empty first word gives -1 without asking the catalogue; otherwise a suggestion adds
        // the proposal text, the keyword and a closing quote.
        const int nearest = line.word.isEmpty() ? -1 : catalogue.SuggestKeyword(line.word);
        result.message = nearest < 0 ? core::UiText(u"keywordnotfound")
                                     : core::UiText(u"keywordnotfound_proposal") +
                                           catalogue.Keyword(nearest) + u'"';
    }
    return result;
}

HelpDisplay HelpDisplayFromSetting(int optionShowBrowserHelp)
{
    // Only 1 picks the help window; any other value opens the default browser.
    return optionShowBrowserHelp == 1 ? HelpDisplay::HelpWindow : HelpDisplay::DefaultBrowser;
}

QString DefaultDocumentationBase()
{
    const QString folder = core::ResourcePath(QStringLiteral("manual"));
    // The base is empty unless the manual folder exists and holds docu_e; the file: URL returned
    // is one that IsLocalDocumentationBase recognizes.
    if (folder.isEmpty() || !QFileInfo(folder + QStringLiteral("/docu_e")).isDir())
        return {};
    return QUrl::fromLocalFile(folder).toString();
}

} // namespace tovix::language
