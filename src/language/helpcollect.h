// The keyword catalogue of the script language: every command a line may begin with, its
// category (how it is coloured) and its run of options.
//
// The table is compiled in and filled identically by every constructor; afterwards only
// the result of the last call description changes. Keyword numbers count from 1 in
// catalogue order. Matching ignores the letter case of A-Z only: keywords and options are
// ASCII, and a non-ASCII letter never matches one (a Kelvin sign is not a "k").
#pragma once

#include "language/CallDescriber.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <utility>
#include <vector>

namespace tovix::language {

// How a keyword is coloured: as a keyword, as a Screen line, or as a condition (if, else,
// endif).
enum class KeywordCategory : std::uint8_t {
    Ordinary = 0,
    Screen = 1,
    Condition = 2,
};

class helpcollect
{
public:
    static constexpr int kMaxKeywords = 199;
    static constexpr int kMaxOptions = 3999;
    static constexpr int kNoBest = 10000; // starting distance of the suggestion rule

    helpcollect();

    int KeywordCount() const { return int(m_keywords.size()); }
    // number: 1..KeywordCount(); out of range gives an empty string / Ordinary / 0.
    QString Keyword(int number) const;
    KeywordCategory Category(int number) const;
    // The option run of a keyword: indexes [OptionStart, OptionEnd) into the option table.
    int OptionStart(int number) const;
    int OptionEnd(int number) const;
    QStringList Options(int number) const;
    int OptionCount() const { return int(m_options.size()); }
    QString Option(int index) const; // 0-based index into the option table

    // Number of the last keyword equal to word ignoring case; -1 when there is none.
    int FindKeywordIndex(QStringView word) const;
    // Catalogue spelling of the first keyword equal to word ignoring case; empty if none.
    QString CanonicalKeyword(QStringView word) const;

    // Levenshtein distance; characters compare exactly (callers lower-case both sides).
    static int EditDistance(QStringView a, QStringView b);
    // The distance when it is below limit, else limit (stops early once it cannot be).
    static int EditDistanceBelow(QStringView a, QStringView b, int limit);

    // The suggestion rule: the first keyword (catalogue order) nearest to word, comparing
    // lower-cased forms and keeping a candidate only when strictly nearer than the best so
    // far, starting from kNoBest. Returns its number, or -1 when none is nearer than that.
    int SuggestKeyword(QStringView word) const;
    // The same rule over the option run of a keyword; returns an option-table index or -1.
    int SuggestOption(int number, QStringView token) const;

    // Allocation-free lookups for the checker; the argument must already be lower case.
    int FindLowerKeyword(QStringView lowerWord) const;
    bool HasLowerOption(int number, QStringView lowerOption) const;
    int MaxKeywordLength() const { return m_maxKeywordLength; }

    // Asks the runtime about a call target through the installed describer (by default
    // one that answers "unknown"). Returns the number of parameter names received.
    void SetCallDescriber(CallDescriber *describer);
    int DescribeCall(const QString &callText);
    CallResult CallResultCode() const { return m_lastCall.result; }
    QString CallMessage() const { return m_lastCall.message; }
    QStringList CallParameters() const { return m_lastCall.parameters; }

private:
    struct KeywordEntry
    {
        QString spelling;
        QString lower;
        KeywordCategory category = KeywordCategory::Ordinary;
        int optionStart = 0;
    };

    bool validNumber(int number) const { return number >= 1 && number <= KeywordCount(); }

    std::vector<KeywordEntry> m_keywords;
    std::vector<QString> m_options;
    std::vector<QString> m_lowerOptions;
    std::vector<std::vector<QString>> m_sortedLowerOptions; // per keyword, for lookups
    // (lower spelling, number), sorted by spelling and then number.
    std::vector<std::pair<QString, int>> m_sortedKeywords;
    int m_maxKeywordLength = 0;
    CallDescriber *m_describer = nullptr;
    CallDescription m_lastCall;
};

} // namespace tovix::language
