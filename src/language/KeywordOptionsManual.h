// The HTML manual shipped with the editor: one page per keyword page name and help language
// (docu_e, docu_d, docu_f), each with the keyword's syntax (its command template), every
// option from the catalogue and a short description, plus an index page per language.
//
// The pages are generated from the catalogue and the command templates
// (tovix-check --write-manual DIR) and kept in resources/manual; a test checks that the
// shipped pages are the ones the generator writes. Page files are named by the lower-cased
// page name ("if.html"), as DocumentationAddress expects.
#pragma once

#include "language/KeywordOptions.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tovix::language {

class helpcollect;

struct ManualPage
{
    QString relativePath; // "docu_e/inputfield.html"
    QString html;
};

// Every page of the manual, index pages included, in a fixed order.
std::vector<ManualPage> ManualPages(const helpcollect &catalogue);

// The short description on a keyword's page (by page name, see DocumentationPageName);
// empty when the page has none.
QString KeywordDescription(QStringView pageName);
// The syntax on the page of keyword `number`: its command template's lines (LF between them),
// or the keyword itself.
QString KeywordSyntax(const helpcollect &catalogue, int number);

// Writes the pages below `folder`; returns the number written, or -1 on a write error.
int WriteManual(const QString &folder, QString *error);

} // namespace tovix::language
