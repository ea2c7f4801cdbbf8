#include "lsp/KateSyntax.h"

#include "lsp/CatalogueWords.h"

#include "language/helpcollect.h"

#include <QXmlStreamWriter>

#include <tuple>

namespace tovix::lsp {

namespace {

// Keywords end only at a blank or the line's end, as in the checker: every other character
// that a definition delimits words with by default is made part of a word.
constexpr char kWeakDelimiters[] = ".():!+,-<=>%&*/;?[]^{|}~\\";

using Attributes = std::initializer_list<std::pair<const char *, QString>>;

void writeEmpty(QXmlStreamWriter &xml, const char *element, Attributes attributes)
{
    xml.writeEmptyElement(QString::fromLatin1(element));
    for (const auto &[name, value] : attributes)
        xml.writeAttribute(QString::fromLatin1(name), value);
}

void writeStart(QXmlStreamWriter &xml, const char *element, Attributes attributes)
{
    xml.writeStartElement(QString::fromLatin1(element));
    for (const auto &[name, value] : attributes)
        xml.writeAttribute(QString::fromLatin1(name), value);
}

} // namespace

QString KateSyntax(const language::helpcollect &catalogue)
{
    using language::KeywordCategory;
    const QString stay = QStringLiteral("#stay");
    const QString pop = QStringLiteral("#pop");
    const QString quote = QStringLiteral("\"");
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE language>"));
    // No "--" in a comment: it is not well-formed XML, and KSyntaxHighlighting skips the file.
    xml.writeComment(
        QStringLiteral(" Generated from the keyword catalogue by tovix-lsp: do not edit. "));
    writeStart(xml, "language",
               {{"name", QStringLiteral("Tovix")},
                {"section", QStringLiteral("Scripts")},
                {"version", QStringLiteral("1")},
                {"kateversion", QStringLiteral("5.0")},
                {"extensions", QString()},
                {"mimetype", QString()},
                {"casesensitive", QStringLiteral("0")},
                {"license", QStringLiteral("MIT")}});
    xml.writeStartElement(QStringLiteral("highlighting"));

    // Keyword list, the style of its words.
    const std::tuple<const char *, KeywordCategory, const char *> lists[] = {
        {"screen", KeywordCategory::Screen, "Section"},
        {"conditions", KeywordCategory::Condition, "Condition"},
        {"keywords", KeywordCategory::Ordinary, "Keyword"},
    };
    for (const auto &[name, category, style] : lists) {
        writeStart(xml, "list", {{"name", QString::fromLatin1(name)}});
        for (const QString &word : CategoryKeywords(catalogue, category))
            xml.writeTextElement(QStringLiteral("item"), word);
        xml.writeEndElement();
    }

    xml.writeStartElement(QStringLiteral("contexts"));
    writeStart(xml, "context",
               {{"name", QStringLiteral("Statement")},
                {"attribute", QStringLiteral("Normal Text")},
                {"lineEndContext", stay}});
    for (const auto &[name, category, style] : lists) {
        writeEmpty(xml, "keyword",
                   {{"attribute", QString::fromLatin1(style)},
                    {"context", stay},
                    {"String", QString::fromLatin1(name)},
                    {"firstNonSpace", QStringLiteral("true")}});
    }
    writeEmpty(xml, "Detect2Chars",
               {{"attribute", QStringLiteral("Comment")},
                {"context", QStringLiteral("Comment")},
                {"char", QStringLiteral("/")},
                {"char1", QStringLiteral("/")}});
    writeEmpty(xml, "DetectChar",
               {{"attribute", QStringLiteral("String")},
                {"context", QStringLiteral("String")},
                {"char", quote}});
    writeEmpty(xml, "RegExpr",
               {{"attribute", QStringLiteral("Variable")},
                {"context", stay},
                {"String", QStringLiteral(R"(&?[A-Za-z]\[[^\]]*\])")}});
    writeEmpty(
        xml, "RegExpr",
        {{"attribute", QStringLiteral("Option")},
         {"context", stay},
         {"String", QStringLiteral(R"((?<=\s)(-[A-Za-z][A-Za-z0-9_]*|[A-Za-z][A-Za-z0-9_]*=))")}});
    xml.writeEndElement(); // context Statement
    writeEmpty(xml, "context",
               {{"name", QStringLiteral("Comment")},
                {"attribute", QStringLiteral("Comment")},
                {"lineEndContext", pop}});
    writeStart(xml, "context",
               {{"name", QStringLiteral("String")},
                {"attribute", QStringLiteral("String")},
                {"lineEndContext", pop}});
    writeEmpty(xml, "Detect2Chars",
               {{"attribute", QStringLiteral("Escape")},
                {"context", stay},
                {"char", quote},
                {"char1", quote}});
    writeEmpty(xml, "DetectChar",
               {{"attribute", QStringLiteral("String")}, {"context", pop}, {"char", quote}});
    xml.writeEndElement(); // context String
    xml.writeEndElement(); // contexts

    // The default styles nearest to the scopes of the TextMate grammar.
    const std::pair<const char *, const char *> styles[] = {
        {"Normal Text", "dsNormal"}, {"Section", "dsFunction"},  {"Condition", "dsControlFlow"},
        {"Keyword", "dsKeyword"},    {"Comment", "dsComment"},   {"String", "dsString"},
        {"Escape", "dsSpecialChar"}, {"Variable", "dsVariable"}, {"Option", "dsAttribute"},
    };
    xml.writeStartElement(QStringLiteral("itemDatas"));
    for (const auto &[name, style] : styles) {
        writeEmpty(
            xml, "itemData",
            {{"name", QString::fromLatin1(name)}, {"defStyleNum", QString::fromLatin1(style)}});
    }
    xml.writeEndElement(); // itemDatas
    xml.writeEndElement(); // highlighting

    xml.writeStartElement(QStringLiteral("general"));
    xml.writeStartElement(QStringLiteral("comments"));
    writeEmpty(xml, "comment",
               {{"name", QStringLiteral("singleLine")}, {"start", QStringLiteral("//")}});
    xml.writeEndElement(); // comments
    writeEmpty(xml, "keywords",
               {{"casesensitive", QStringLiteral("0")},
                {"weakDeliminator", QString::fromLatin1(kWeakDelimiters)}});
    xml.writeEndElement(); // general
    xml.writeEndElement(); // language
    xml.writeEndDocument();
    return text;
}

} // namespace tovix::lsp
