/*
 * Generates the editor's HTML manual from the keyword catalogue and the command templates.
 * ManualPages first collects each documentation page name once, then, for each language in
 * kLanguages, renders one page per name with keywordPage and closes the language's folder with an
 * index page linking them all. WriteManual writes that list below a folder and stops at the first
 * failure. KeywordDescription and KeywordSyntax read the same description table and template
 * lookup, so what they return matches the text shown on the pages.
 */
#include "language/KeywordOptionsManual.h"

#include "core/ScriptFileWriter.h"
#include "language/CommandTemplates.h"
#include "language/Completion.h"
#include "language/helpcollect.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>

namespace tovix::language {
namespace {

// Short descriptions by lower-cased page name.
const std::map<QString, QString> &descriptions()
{
    // Keys are lower-cased page names, not keywords: "retry_on_error" and "goto" stand for the
    // pages that DocumentationPageName maps other keywords to. A page name with no entry here gets
    // no description paragraph. As a function-local static, the map is built once on first use.
    static const std::map<QString, QString> texts = {
        {"set", "Assigns a value to a variable or a screen field, with calculations and text "
                "operations chosen by options."},
        {"encrypt", "Encrypts the text of a variable with a key or a certificate."},
        {"decrypt", "Decrypts a text encrypted with Encrypt."},
        {"del", "Removes a screen element: a field, a box, a table or a pushbutton."},
        {"pos", "Moves a screen element to a new position."},
        {"if", "Runs the following statements only when the condition holds; else starts the "
               "alternative, endif ends the block."},
        {"using", "Passes a value to an InputScript or a called function; stands below the "
                  "statement that it belongs to."},
        {"enter", "Enters a function code or runs an InputScript on the current screen."},
        {"screen", "Starts the statements for one SAP screen, named by program and screen "
                   "number."},
        {"inputfield", "Adds an input field with a label to the screen."},
        {"box", "Draws a group box on the screen."},
        {"appendfile", "Appends a record of variables to a file; Q[ok] tells whether it worked."},
        {"breakpoint", "Stops an InputScript in the debugger."},
        {"applyguiscript", "Runs a VB script through the SAP GUI scripting interface."},
        {"boxsize", "Changes the size of a group box."},
        {"buttonsize", "Changes the size of a pushbutton."},
        {"cachefile", "Copies a file to the local cache and uses the local copy."},
        {"call", "Calls a function module (RFC) with import, export and table parameters."},
        {"calljs", "Calls a JavaScript function and returns its result."},
        {"calljsasync", "Calls a JavaScript function without waiting for it."},
        {"callvbs", "Calls a VBScript function and returns its result."},
        {"callvbsasync", "Calls a VBScript function without waiting for it."},
        {"callvb", "Calls a method of a .NET class, such as the native control interface."},
        {"callvbasync", "Calls a method of a .NET class without blocking the screen."},
        {"callsql", "Runs an SQL statement through a database connection."},
        {"process", "Names the InputScript process that the following statements belong to."},
        {"clearcallcache", "Empties the cache of function module results."},
        {"clear", "Deletes variables, or the contents of structures and tables."},
        {"checkbox", "Adds a check box to the screen."},
        {"checkdate", "Checks a date; Q[ok] tells whether it is valid."},
        {"closefile", "Closes a file opened with OpenFile."},
        {"columnheader", "Changes the header of a table column."},
        {"columnorder", "Moves a table column to another position."},
        {"columnsize", "Changes the displayed length of a table column."},
        {"columnwidth", "Changes the width of a table column."},
        {"comment", "Adds a comment area to the screen."},
        {"compress", "Removes empty rows and columns from an area of the screen."},
        {"comparetext", "Compares two long texts; Q[ok] tells whether they are equal."},
        {"converttext", "Converts a long text from one code page to another."},
        {"connecthtml", "Connects to a browser window and reads or changes its page."},
        {"control", "Embeds an ActiveX control in the screen."},
        {"closecontrol", "Closes a control created with Control or WebView."},
        {"copyfile", "Copies a file."},
        {"copytext", "Copies text between files, variables, screens, tables and the clipboard."},
        {"column", "Adds a column to a table created with Table."},
        {"decimalseparator", "Sets the decimal separator for calculations."},
        {"default", "Sets the default value of a field."},
        {"enable", "Enables screen elements that were disabled."},
        {"disable", "Disables screen elements or functions."},
        {"dropdownlist", "Adds a drop-down list whose values come from a table."},
        {"fieldsize", "Changes the length of a screen field."},
        {"file", "Names a file for the following file statements."},
        {"getfieldattribute", "Reads the attributes of a screen field into variables."},
        {"getintstat", "Reads internal statistics into a text."},
        {"gettableattribute", "Reads the attributes of a table control into variables."},
        {"getgridvalues", "Reads values from a grid control."},
        {"globaltextreplace", "Replaces a text on all screens."},
        {"goto", "Jumps to the statement after the label of that name."},
        {"historyupdate", "Switches the input history of a field off or on."},
        {"icon", "Shows an SAP icon on the screen."},
        {"ignorewarning", "Confirms a warning message so that processing continues."},
        {"image", "Shows an image on the screen."},
        {"include", "Includes another script at this place."},
        {"leave", "Leaves the current InputScript."},
        {"link", "Turns a field into a link that opens an address."},
        {"listimage", "Shows an image on a list screen."},
        {"localvaluehelp", "Offers a value help from the values of a domain."},
        {"mark", "Marks a screen element with a colour or an image."},
        {"message", "Shows a message in a popup or in the status line."},
        {"nodropdownlist", "Shows a drop-down field as a plain input field."},
        {"noinput", "Makes a field or a table column read-only."},
        {"noleadingzeros", "Hides leading zeros in a field or a table column."},
        {"noscrollbar", "Makes scrollable areas of the screen non-scrollable."},
        {"notypeaheadsearch", "Switches the type-ahead search of a field off."},
        {"nogroupbox", "Removes a group box and keeps its contents."},
        {"noarearesize", "Keeps the size of the screen area unchanged."},
        {"numerical", "Allows only digits in a field or a table column."},
        {"offset", "Moves the positions of the following statements."},
        {"on", "Runs an InputScript or a function code when a user action happens."},
        {"openfile", "Opens a file for ReadFile and AppendFile; Q[ok] tells whether it worked."},
        {"parameter", "Declares a parameter of an InputScript, with an optional default value."},
        {"playsound", "Plays a sound file."},
        {"processingoption", "Sets an option of the Tovix processing for the session."},
        {"pushbutton", "Adds a pushbutton to the screen or to the toolbar."},
        {"radiobutton", "Adds a radio button to the screen."},
        {"readfile", "Reads a record of a file into variables; Q[ok] is off at the end of the "
                     "file."},
        {"removefile", "Deletes a file; Q[ok] tells whether it worked."},
        {"renamefile", "Renames a file; Q[ok] tells whether it worked."},
        {"replacetext", "Replaces texts inside a long text."},
        {"required", "Makes a field required."},
        {"retry_on_error", "Repeats the statements after an error."},
        {"return", "Ends the InputScript, optionally with a message."},
        {"returnvalues", "Returns values to the caller of an InputScript."},
        {"rfcconnect", "Opens a connection for function module calls."},
        {"savecontrol", "Saves the contents of a control to a file."},
        {"searchhelp", "Attaches a search help to a field."},
        {"searchtext", "Searches a text inside a long text."},
        {"selectdirectory", "Lets the user choose a folder."},
        {"selectfile", "Lets the user choose a file."},
        {"setcursor", "Puts the cursor into a field or a table cell."},
        {"setlefttab", "Makes a tab the first visible tab of a tab strip."},
        {"setactivetab", "Activates a tab of a tab strip."},
        {"sort", "Sorts a table variable."},
        {"start", "Starts a program or a VB script."},
        {"terminateprocess", "Ends a process started with Start."},
        {"statusmessage", "Shows or changes the status message window."},
        {"stop", "Stops the interpretation of the rest of the script."},
        {"tab", "Changes a tab of a tab strip."},
        {"table", "Adds a table control to the screen."},
        {"tablewidth", "Changes the width of a table control."},
        {"text", "Changes the text of a screen element or adds a text."},
        {"textbox", "Adds a multi-line text box to the screen."},
        {"textreplace", "Replaces a text on the current screen."},
        {"tip", "Sets the tooltip of a screen element."},
        {"title", "Sets the title of the screen."},
        {"titleprefix", "Puts a text before the title of the screen."},
        {"titlesuffix", "Puts a text after the title of the screen."},
        {"uppercase", "Converts the input of a field or a table column to capitals."},
        {"versionnumber", "Sets the version number of the scripts for caching."},
        {"view", "Shows a file or an HTML page in an area of the screen."},
        {"viewhelp", "Shows a help page for a screen element."},
        {"webview", "Shows a web page in an area of the screen."},
        {"windowposition", "Sets the position of the window."},
        {"windowsize", "Sets the size of the window."},
        {"createstructure", "Creates a structure variable with the given fields."},
        {"createtable", "Creates a table variable with the given columns."},
        {"deletestructure", "Deletes a structure variable."},
        {"deletetable", "Deletes a table variable."},
        {"readrow", "Reads a row of a table variable into a structure."},
        {"updaterow", "Writes a structure into a row of a table variable."},
        {"appendrow", "Appends a structure as a new row to a table variable."},
        {"deleterow", "Deletes a row of a table variable."},
        {"insertrow", "Inserts a structure as a row into a table variable."},
    };
    return texts;
}

// One row of per-language texts. `folder` prefixes every relative path, `lang` fills the html lang
// attribute, and the rest are headings and fixed sentences shown on the pages.
struct LanguageTexts
{
    const char16_t *folder;
    const char16_t *lang;
    const char16_t *syntax;
    const char16_t *options;
    const char16_t *noOptions;
    const char16_t *index;
    const char16_t *calls;
};

// The order of these rows decides the output order: all English pages and their index first, then
// the German ones, then the French ones.
constexpr LanguageTexts kLanguages[] = {
    {u"docu_e", u"en", u"Syntax", u"Options", u"This keyword has no options.", u"Script commands",
     u"Native control interface calls"},
    {u"docu_d", u"de", u"Syntax", u"Optionen", u"Dieses Schl\u00fcsselwort hat keine Optionen.",
     u"Skriptbefehle", u"Aufrufe der Native-Control-Schnittstelle"},
    {u"docu_f", u"fr", u"Syntaxe", u"Options", u"Ce mot-cl\u00e9 n'a pas d'options.",
     u"Commandes de script", u"Appels de l'interface des contr\u00f4les natifs"},
};

// toHtmlEscaped turns <, >, & and " into entities, so template lines and option names holding
// these characters show literally instead of being read as markup.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Emits everything up to and including the opening body tag, with the title escaped. Callers
// append the content and must close body and html themselves.
QString pageHead(const LanguageTexts &l, const QString &title)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"") + QString::fromUtf16(l.lang) +
           QStringLiteral("\">\n<head>\n<meta charset=\"utf-8\">\n<title>") + escaped(title) +
           QStringLiteral("</title>\n</head>\n<body>\n");
}

// A linear, case-insensitive search over the templates. The first match wins, and nullptr means
// the keyword has no template.
const CommandTemplate *templateOf(const QString &keyword)
{
    for (const CommandTemplate &t : CommandTemplates()) {
        if (t.keyword.compare(keyword, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// `number` is a 1-based catalogue index and `pageName` the page's name. The two can differ in
// spelling ("If" for "if"), so the heading and description use the page name, while the syntax,
// options and CallVB test use the catalogue's keyword.
QString keywordPage(const LanguageTexts &l, const helpcollect &catalogue, int number,
                    const QString &pageName)
{
    const QString keyword = catalogue.Keyword(number);
    QString html = pageHead(l, pageName);
    html += QStringLiteral("<h1>") + escaped(pageName) + QStringLiteral("</h1>\n");
    // The lookup is by the lower-cased page name, so "Retry_on_error" finds "retry_on_error".
    const auto text = descriptions().find(pageName.toLower());
    if (text != descriptions().end())
        html += QStringLiteral("<p>") + escaped(text->second) + QStringLiteral("</p>\n");
    // else and endif have no pages of their own; they share the if page, so it shows the whole
    // block form.
    if (pageName.compare(u"if", Qt::CaseInsensitive) == 0)
        html += QStringLiteral("<p><code>if</code> ... <code>else</code> ... "
                               "<code>endif</code></p>\n");
    html += QStringLiteral("<h2>") + QString::fromUtf16(l.syntax) + QStringLiteral("</h2>\n");
    // The syntax block shows the template's lines joined by LF, or the bare keyword when no
    // template matches. This is the same rule KeywordSyntax follows.
    if (const CommandTemplate *t = templateOf(keyword))
        html +=
            QStringLiteral("<pre>") + escaped(t->lines.join(u'\n')) + QStringLiteral("</pre>\n");
    else
        html += QStringLiteral("<pre>") + escaped(keyword) + QStringLiteral("</pre>\n");
    html += QStringLiteral("<h2>") + QString::fromUtf16(l.options) + QStringLiteral("</h2>\n");
    const QStringList options = catalogue.Options(number);
    // The options keep catalogue order. A keyword without options gets the language's "no options"
    // sentence instead of an empty list.
    if (options.isEmpty()) {
        html += QStringLiteral("<p>") + QString::fromUtf16(l.noOptions) + QStringLiteral("</p>\n");
    } else {
        html += QStringLiteral("<ul>\n");
        for (const QString &option : options)
            html +=
                QStringLiteral("<li><code>") + escaped(option) + QStringLiteral("</code></li>\n");
        html += QStringLiteral("</ul>\n");
    }
    // This is a prefix test, so every keyword starting with CallVB gets the call list, including
    // one such as callvbs whose name merely begins the same way.
    if (keyword.startsWith(u"CallVB", Qt::CaseInsensitive)) {
        html +=
            QStringLiteral("<h2>") + QString::fromUtf16(l.calls) + QStringLiteral("</h2>\n<ul>\n");
        for (const InsertText &call : ControlInterfaceCalls()) {
            // Each item's id is the third dot-separated part of the call's documentation key.
            // QStringList::value returns an empty string when the key has fewer than three parts,
            // so such an item gets an empty id.
            const QStringList parts = ControlCallDocumentationKey(call.text).split(u'.');
            html += QStringLiteral("<li id=\"") + parts.value(2) + QStringLiteral("\"><code>") +
                    escaped(call.text) + QStringLiteral("</code></li>\n");
        }
        html += QStringLiteral("</ul>\n");
    }
    // The relative link reaches the index.html written into the same language folder.
    html += QStringLiteral("<p><a href=\"index.html\">") + QString::fromUtf16(l.index) +
            QStringLiteral("</a></p>\n</body>\n</html>\n");
    return html;
}

} // namespace

std::vector<ManualPage> ManualPages(const helpcollect &catalogue)
{
    // Page names in catalogue order, each once; else and endif share the page of if.
    std::vector<std::pair<QString, int>> pages;
    // Catalogue numbers run from 1 to KeywordCount inclusive.
    for (int n = 1; n <= catalogue.KeywordCount(); ++n) {
        const QString name = DocumentationPageName(catalogue.Keyword(n));
        // Duplicates are found case-insensitively by a linear scan, so the first keyword that maps
        // to a name fixes that name's spelling and position.
        const bool known = std::any_of(pages.begin(), pages.end(), [&](const auto &p) {
            return p.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        // The page shows the options of the keyword whose name equals the page name, when the
        // catalogue has one. For example, if "endif" comes before "if", the name "If" is first met
        // at endif's number but gets the number of "if". Only a name that is no keyword falls back
        // to the number n of the keyword that produced it.
        if (!known)
            pages.emplace_back(
                name, catalogue.FindKeywordIndex(name) > 0 ? catalogue.FindKeywordIndex(name) : n);
    }
    std::vector<ManualPage> out;
    // The pages of a language are pushed before its index, so index.html is the last entry of each
    // language group.
    for (const LanguageTexts &l : kLanguages) {
        const QString folder = QString::fromUtf16(l.folder);
        QString index = pageHead(l, QString::fromUtf16(l.index));
        index +=
            QStringLiteral("<h1>") + QString::fromUtf16(l.index) + QStringLiteral("</h1>\n<ul>\n");
        for (const auto &[name, number] : pages) {
            // The file name is the lower-cased page name, e.g. "Retry_on_error" gives
            // "retry_on_error.html". DocumentationAddress builds local addresses the same way, so
            // changing this breaks offline F1.
            const QString file = name.toLower() + QStringLiteral(".html");
            out.push_back({folder + u'/' + file, keywordPage(l, catalogue, number, name)});
            index += QStringLiteral("<li><a href=\"") + file + QStringLiteral("\">") +
                     escaped(name) + QStringLiteral("</a></li>\n");
        }
        index += QStringLiteral("</ul>\n</body>\n</html>\n");
        out.push_back({folder + QStringLiteral("/index.html"), index});
    }
    return out;
}

// A default-constructed catalogue supplies the keywords. `error` may be null. On failure, -1 is
// returned and pages already written stay on disk.
int WriteManual(const QString &folder, QString *error)
{
    const helpcollect catalogue;
    int written = 0;
    for (const ManualPage &page : ManualPages(catalogue)) {
        // relativePath uses "/" as separator, which QDir::filePath accepts on every platform.
        const QString path = QDir(folder).filePath(page.relativePath);
        // mkpath also succeeds when the folder already exists, so it runs for every page without
        // harm.
        if (!QDir().mkpath(QFileInfo(path).path())) {
            if (error)
                *error = QStringLiteral("cannot create the folder of ") + path;
            return -1;
        }
        // The bytes are UTF-8, matching the charset that pageHead declares.
        const core::ScriptWriteResult result = core::writeFileSafely(path, page.html.toUtf8());
        if (!result.ok) {
            if (error)
                *error = path + QStringLiteral(": ") + result.reason;
            return -1;
        }
        ++written;
    }
    // On success the count is three times the number of page names plus three, one index page per
    // language.
    return written;
}

// The lookup is by lower-cased page name, as on the pages, so callers pass the
// DocumentationPageName of a keyword rather than the keyword itself.
QString KeywordDescription(QStringView pageName)
{
    const auto text = descriptions().find(pageName.toString().toLower());
    return text != descriptions().end() ? text->second : QString();
}

// Gives the same text as the syntax block on the page of keyword `number`, without the HTML
// escaping.
QString KeywordSyntax(const helpcollect &catalogue, int number)
{
    const QString keyword = catalogue.Keyword(number);
    if (const CommandTemplate *t = templateOf(keyword))
        return t->lines.join(u'\n');
    return keyword;
}

} // namespace tovix::language
