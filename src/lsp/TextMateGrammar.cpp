/*
 * Builds a TextMate grammar as indented JSON text, with the keyword patterns taken from the
 * catalogue so that highlighting follows its word lists. Each keyword category becomes one
 * case-insensitive rule for a word at the start of a line. Fixed rules cover line comments,
 * double-quoted strings with "" escapes, bracketed variables and options.
 */
#include "lsp/TextMateGrammar.h"

#include "lsp/CatalogueWords.h"
#include "lsp/LspJson.h"

#include "language/helpcollect.h"

#include <QRegularExpression>

namespace tovix::lsp {

namespace {

// The keywords of a category as alternatives of a regular expression, longest first.
std::string alternatives(const language::helpcollect &catalogue, language::KeywordCategory category)
{
    QStringList words = CategoryKeywords(catalogue, category);
    for (QString &word : words)
        word = QRegularExpression::escape(word);
    return words.join(u'|').toStdString();
}

} // namespace

QString TextMateGrammar(const language::helpcollect &catalogue)
{
    using language::KeywordCategory;
    const auto keywordRule = [&](KeywordCategory category, const char *scope) {
        // (?i) makes the keywords match in any letter case. The lookahead requires a blank or the
        // line end after the word, so a keyword that is only the start of a longer word is not
        // highlighted.
        return Json{{"match", "(?i)^\\s*(" + alternatives(catalogue, category) + ")(?=\\s|$)"},
                    {"captures", {{"1", {{"name", scope}}}}}};
    };
    const Json grammar = {
        {"name", "Tovix Script"},
        {"scopeName", "source.tovix"},
        {"patterns",
         Json::array({
             {{"name", "comment.line.double-slash.tovix"}, {"match", "//.*$"}},
             {{"name", "string.quoted.double.tovix"},
              {"begin", "\""},
              {"end", "\"|$"},
              {"patterns",
               Json::array({{{"name", "constant.character.escape.tovix"}, {"match", "\"\""}}})}},
             keywordRule(KeywordCategory::Screen, "entity.name.section.tovix"),
             keywordRule(KeywordCategory::Condition, "keyword.control.conditional.tovix"),
             keywordRule(KeywordCategory::Ordinary, "keyword.other.tovix"),
             {{"name", "variable.other.tovix"}, {"match", "&?[A-Za-z]\\[[^\\]]*\\]"}},
             {{"name", "entity.other.attribute-name.tovix"},
              {"match", "(?<=\\s)(-[A-Za-z][A-Za-z0-9_]*|[A-Za-z][A-Za-z0-9_]*=)"}},
         })},
    };
    // dump(2) indents by two spaces; the trailing newline ends the file text.
    return QString::fromStdString(grammar.dump(2)) + u'\n';
}

} // namespace tovix::lsp
