// The keyword of the caret line and what the editor offers for it: the options popup (F4)
// and the documentation lookup (F1), with the address of a keyword's documentation page.
//
// The documentation base address is a setting. A web address gets the query forms of the
// documentation site ("index_docu_e.html?keyword=..."); a local folder (a file: URL, such as
// the manual shipped with the editor) is opened by the page's own file name
// ("docu_e/inputfield.html"), so F1 works offline and in any browser.
#pragma once

#include "core/CommandIds.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tovix::language {

class helpcollect;

struct LineKeyword
{
    QString keyword;     // the first word lower-cased when it is a catalogue keyword, else empty
    QString word;        // the first word as written
    QString callKey;     // with call keys: "mirelo.gridcontrol..." for control-interface calls
    bool isEmpty = true; // the line holds only blanks
};

// `statement`: the caret's statement (continued lines joined).
LineKeyword GetLineKeyword(QStringView statement, const helpcollect &catalogue, bool withCallKeys);

inline constexpr int kFirstOptionCommandId = core::cmd::KeywordOptionFirst;
inline constexpr int kLastOptionCommandId = core::cmd::KeywordOptionLast;

// F4: the options of the caret line's keyword, or the balloon message to show instead.
struct KeywordOptionsPopup
{
    bool show = false; // false: show `message` as a balloon instead
    QString message;
    QString docuItemText; // "Show docu \"inputfield\""
    QString keyword;
    QStringList options; // catalogue order; option i has id kFirstOptionCommandId + i
};
KeywordOptionsPopup KeywordOptionsOfLine(QStringView statement, const helpcollect &catalogue);

// F1: the documentation page name of a keyword ("endif" and "else" give "If", "retry"
// "Retry_on_error", "label" "goto"; others are their own).
QString DocumentationPageName(QStringView keyword);

enum class HelpLanguage { English = 1, German = 2, French = 3 };
// Values outside 1 to 3 give English.
HelpLanguage HelpLanguageFromSetting(int value);

bool IsLocalDocumentationBase(QStringView base);

// The address of a keyword's page, or of a control-interface call key's tip page.
QString DocumentationAddress(QStringView base, HelpLanguage language, QStringView keywordOrKey);
// The documentation start page of the script editor; empty for a help language other than
// 1 to 3.
QString DocumentationStartPage(QStringView base, int helpLanguageSetting);

// The F1 lookup for the caret's statement: the address, or the message when the line's
// keyword is not in the catalogue.
struct DocuLookup
{
    QString address; // empty when not found
    QString message; // "keywordnotfound" or "keywordnotfound_proposal" + nearest keyword
};
DocuLookup LookUpDocumentation(QStringView statement, const helpcollect &catalogue,
                               QStringView base, HelpLanguage language);

// Where a help page is shown: "Tovix Editor.OptionShowBrowserHelp" 1 is the editor's help
// window, anything else the default browser.
enum class HelpDisplay { HelpWindow, DefaultBrowser };
HelpDisplay HelpDisplayFromSetting(int optionShowBrowserHelp);

// The manual folder shipped with the editor as a file: URL, found as every read-only
// resource is (core/Resources.h); empty when it is not found.
QString DefaultDocumentationBase();

} // namespace tovix::language
