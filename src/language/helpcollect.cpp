/*
 * Builds the keyword catalogue once in the constructor from fillCatalogue and then answers lookups
 * from it. Each entry records a spelling, its lowered form, a category and where its option run
 * starts; a run ends where the next keyword's run starts, so the runs tile the flat option table.
 * Sorted copies of the lowered spellings and of each run's lowered options serve binary-search
 * lookups, while suggestions scan in catalogue order with a bounded edit distance. Call
 * descriptions go through a describer pointer that is never null, and the last answer is kept for
 * the getters.
 */
#include "language/helpcollect.h"

#include "language/TextScan.h"

#include <algorithm>

namespace tovix::language {
namespace {

// One instance shared by every catalogue, so m_describer always has an object to call and
// DescribeCall needs no null check.
NullCallDescriber &nullDescriber()
{
    static NullCallDescriber instance;
    return instance;
}

} // namespace

// Filled by helpcollectData.cpp.
void fillCatalogue(std::vector<QString> &spellings, std::vector<KeywordCategory> &categories,
                   std::vector<int> &optionStarts, std::vector<QString> &options);

helpcollect::helpcollect() : m_describer(&nullDescriber())
{
    std::vector<QString> spellings;
    std::vector<KeywordCategory> categories;
    std::vector<int> starts;
    // The option table is filled straight into m_options, so the starts are absolute indexes into
    // it.
    fillCatalogue(spellings, categories, starts, m_options);

    m_keywords.reserve(spellings.size());
    for (size_t i = 0; i < spellings.size(); ++i) {
        KeywordEntry entry;
        entry.spelling = spellings[i];
        entry.lower = AsciiLowered(spellings[i]);
        entry.category = categories[i];
        entry.optionStart = starts[i];
        m_maxKeywordLength = std::max(m_maxKeywordLength, int(entry.lower.size()));
        // Keyword numbers are 1-based, so index i becomes number i + 1.
        m_sortedKeywords.emplace_back(entry.lower, int(i) + 1);
        m_keywords.push_back(std::move(entry));
    }
    // Pairs sort by spelling and then by number, so a duplicated spelling such as "using" (numbers
    // 9 and 122) keeps its entries adjacent in number order.
    std::sort(m_sortedKeywords.begin(), m_sortedKeywords.end());

    m_lowerOptions.reserve(m_options.size());
    for (const QString &option : m_options)
        m_lowerOptions.push_back(AsciiLowered(option));
    // Must come after m_keywords is filled, because OptionStart and OptionEnd read it.
    m_sortedLowerOptions.resize(m_keywords.size());
    for (int n = 1; n <= KeywordCount(); ++n) {
        auto &sorted = m_sortedLowerOptions[size_t(n - 1)];
        sorted.assign(m_lowerOptions.begin() + OptionStart(n),
                      m_lowerOptions.begin() + OptionEnd(n));
        std::sort(sorted.begin(), sorted.end());
    }
}

QString helpcollect::Keyword(int number) const
{
    return validNumber(number) ? m_keywords[size_t(number - 1)].spelling : QString();
}

KeywordCategory helpcollect::Category(int number) const
{
    return validNumber(number) ? m_keywords[size_t(number - 1)].category
                               : KeywordCategory::Ordinary;
}

int helpcollect::OptionStart(int number) const
{
    return validNumber(number) ? m_keywords[size_t(number - 1)].optionStart : 0;
}

int helpcollect::OptionEnd(int number) const
{
    if (!validNumber(number))
        return 0;
    // The last keyword's run ends at the end of the table. Keyword 7 (else) has no options, so its
    // start equals its end.
    return number < KeywordCount() ? m_keywords[size_t(number)].optionStart : OptionCount();
}

QStringList helpcollect::Options(int number) const
{
    QStringList list;
    for (int i = OptionStart(number); i < OptionEnd(number); ++i)
        list.append(m_options[size_t(i)]);
    return list;
}

QString helpcollect::Option(int index) const
{
    return (index >= 0 && index < OptionCount()) ? m_options[size_t(index)] : QString();
}

int helpcollect::FindLowerKeyword(QStringView lowerWord) const
{
    // A word longer than the longest keyword cannot equal any keyword, so the binary search is
    // skipped.
    if (lowerWord.isEmpty() || lowerWord.size() > m_maxKeywordLength)
        return -1;
    // The entries of one spelling are sorted by number: the last one is the last match.
    auto it = std::upper_bound(
        m_sortedKeywords.begin(), m_sortedKeywords.end(), lowerWord,
        [](QStringView w, const std::pair<QString, int> &e) { return w.compare(e.first) < 0; });
    // upper_bound gives the first entry greater than the word; the entry before it is the last one
    // not greater, so for "using" it is ("using", 122) and 122 is returned.
    if (it == m_sortedKeywords.begin())
        return -1;
    --it;
    return QStringView(it->first) == lowerWord ? it->second : -1;
}

int helpcollect::FindKeywordIndex(QStringView word) const
{
    if (word.isEmpty() || word.size() > m_maxKeywordLength)
        return -1;
    return FindLowerKeyword(AsciiLowered(word));
}

QString helpcollect::CanonicalKeyword(QStringView word) const
{
    if (word.isEmpty() || word.size() > m_maxKeywordLength)
        return {};
    const QString lower = AsciiLowered(word);
    // A linear scan in catalogue order, so the first match is returned, unlike FindKeywordIndex,
    // which returns the last.
    for (const KeywordEntry &entry : m_keywords) {
        if (entry.lower == lower)
            return entry.spelling;
    }
    return {};
}

bool helpcollect::HasLowerOption(int number, QStringView lowerOption) const
{
    if (!validNumber(number))
        return false;
    const auto &sorted = m_sortedLowerOptions[size_t(number - 1)];
    // Duplicated options stay in the sorted copy; lower_bound still lands on one of the equal
    // entries.
    auto it = std::lower_bound(
        sorted.begin(), sorted.end(), lowerOption,
        [](const QString &e, QStringView w) { return QStringView(e).compare(w) < 0; });
    return it != sorted.end() && QStringView(*it) == lowerOption;
}

int helpcollect::EditDistanceBelow(QStringView a, QStringView b, int limit)
{
    if (limit <= 0)
        return limit;
    // The length difference is a lower bound of the distance, so once it reaches limit the answer
    // is limit.
    if (std::abs(a.size() - b.size()) >= limit)
        return limit;
    if (a.size() < b.size())
        std::swap(a, b); // b is the shorter one: one row of b.size() + 1 cells
    // One row of the dynamic-programming table: row[j] holds the distance from the first i
    // characters of a to the first j of b.
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        int rowMin = row[0];
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + cost});
            diagonal = above;
            rowMin = std::min(rowMin, row[size_t(j)]);
        }
        if (rowMin >= limit)
            return limit; // every path through this row already costs limit or more
    }
    // Example: "kitten" and "sitting" with limit 2 have distance 3, so 2 comes back, either from
    // the row test or from this min.
    return std::min(row.back(), limit);
}

int helpcollect::EditDistance(QStringView a, QStringView b)
{
    // A limit above the longer length can never be reached, so the full distance is returned.
    return EditDistanceBelow(a, b, int(std::max(a.size(), b.size())) + 1);
}

int helpcollect::SuggestKeyword(QStringView word) const
{
    const QString lower = AsciiLowered(word);
    int best = kNoBest;
    int found = -1;
    for (int n = 1; n <= KeywordCount(); ++n) {
        const QString &candidate = m_keywords[size_t(n - 1)].lower;
        // A length difference is a lower bound of the distance: such a candidate cannot win.
        if (std::abs(candidate.size() - lower.size()) >= best)
            continue;
        // Bounding by best lets a worse candidate stop early; on a tie the earlier keyword stays,
        // because only d < best replaces it. For an empty word, Set gives 3 and then "if" gives 2;
        // later two-letter keywords such as "on" only tie, so 6 is returned.
        const int d = EditDistanceBelow(lower, candidate, best);
        if (d < best) {
            best = d;
            found = n;
        }
    }
    return found;
}

int helpcollect::SuggestOption(int number, QStringView token) const
{
    const QString lower = AsciiLowered(token);
    int best = kNoBest;
    int found = -1;
    // An invalid number gives the empty run 0..0, so -1 is returned.
    for (int i = OptionStart(number); i < OptionEnd(number); ++i) {
        const QString &candidate = m_lowerOptions[size_t(i)];
        if (std::abs(candidate.size() - lower.size()) >= best)
            continue;
        const int d = EditDistanceBelow(lower, candidate, best);
        if (d < best) {
            best = d;
            // The index points into the flat option table, because m_lowerOptions follows
            // m_options entry for entry.
            found = i;
        }
    }
    return found;
}

void helpcollect::SetCallDescriber(CallDescriber *describer)
{
    // Null restores the shared default. The pointer is stored as given, so the describer must stay
    // alive while it is installed.
    m_describer = describer ? describer : &nullDescriber();
}

int helpcollect::DescribeCall(const QString &callText)
{
    m_lastCall = CallDescription{};
    m_lastCall = m_describer->DescribeCall(callText);
    // The answer stays in m_lastCall for CallResultCode, CallMessage and CallParameters until the
    // next call.
    return int(m_lastCall.parameters.size());
}

} // namespace tovix::language
