// The catalogue's keywords of one colouring category, for the grammars written for other
// editors (TextMateGrammar, KateSyntax): each spelling once, longest first, so that a rule
// tried in order prefers a longer keyword.
#pragma once

#include "language/helpcollect.h"

#include <QStringList>

#include <algorithm>

namespace tovix::lsp {

inline QStringList CategoryKeywords(const language::helpcollect &catalogue,
                                    language::KeywordCategory category)
{
    QStringList words;
    for (int n = 1; n <= catalogue.KeywordCount(); ++n) {
        if (catalogue.Category(n) == category)
            words.append(catalogue.Keyword(n));
    }
    words.removeDuplicates();
    std::stable_sort(words.begin(), words.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return words;
}

} // namespace tovix::lsp
