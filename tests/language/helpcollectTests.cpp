/*
 * Checks the helpcollect keyword catalogue: the whole table against a tab-separated fixture,
 * case-blind exact lookups, the three categories, edit distance and its bounded form, the
 * nearest-keyword and nearest-option suggestion rule, and the call description passed through a
 * CallDescriber. The read-only tests share one catalogue. The call test builds its own, because it
 * installs a describer and keeps state in it.
 */
#include "language/helpcollect.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

using tovix::language::CallDescriber;
using tovix::language::CallDescription;
using tovix::language::helpcollect;
using tovix::language::KeywordCategory;

namespace {

// Built once on first use and then shared, so the fixture test and the lookup tests all read the
// same table.
const helpcollect &catalogue()
{
    static const helpcollect instance;
    return instance;
}

// Gives the name the fixture's third column uses; a value outside the three cases gives an empty
// string, which then fails the row comparison.
QString categoryName(KeywordCategory category)
{
    switch (category) {
    case KeywordCategory::Ordinary:
        return QStringLiteral("Ordinary");
    case KeywordCategory::Screen:
        return QStringLiteral("Screen");
    case KeywordCategory::Condition:
        return QStringLiteral("Condition");
    }
    return {};
}

} // namespace

// The fixture lists every keyword with its category and its options in table order, ranges
// written out one by one.
TEST(helpcollect, WholeTableEqualsTheFixture)
{
    QFile file(QStringLiteral(TOVIX_TEST_DATA_DIR "/language/catalogue.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList rows;
    // Empty lines are dropped and lines starting with '#' are skipped, so rows[n - 1] is keyword
    // n's row.
    for (const QString &row : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (!row.startsWith(u'#'))
            rows.append(row);
    }
    const helpcollect &c = catalogue();
    ASSERT_EQ(c.KeywordCount(), 137);
    ASSERT_EQ(rows.size(), 137);
    int optionTotal = 0;
    for (int n = 1; n <= c.KeywordCount(); ++n) {
        QStringList actual{QString::number(n), c.Keyword(n), categoryName(c.Category(n))};
        actual += c.Options(n);
        EXPECT_EQ(actual.join(u'\t').toStdString(), rows[n - 1].toStdString());
        // Each keyword's options begin where the previous keyword's ended: if keyword 1 has 3
        // options, keyword 2 must start at 3. The running total catches gaps and overlaps.
        EXPECT_EQ(c.OptionStart(n), optionTotal) << "runs are contiguous, keyword " << n;
        optionTotal += c.OptionEnd(n) - c.OptionStart(n);
    }
    // The last keyword's run ends at the total, so no option is left outside every run.
    EXPECT_EQ(c.OptionEnd(137), c.OptionCount());
    EXPECT_LE(c.OptionCount(), helpcollect::kMaxOptions);
}

TEST(helpcollect, LookupsIgnoreCaseWithoutPrefixMatching)
{
    struct Case
    {
        const char16_t *word;
        int index;                 // FindKeywordIndex: the last match
        const char16_t *canonical; // CanonicalKeyword: the first match's spelling
    };
    // A prefix ("pushbutt"), a trailing blank and the empty word all give -1 and an empty
    // spelling. The last two words hold characters that Unicode case mapping turns into ASCII
    // letters, and these must still not match.
    const Case cases[] = {
        {u"USING", 122, u"Using"},
        {u"using", 122, u"Using"},
        {u"pushbutton", 87, u"PushButton"},
        {u"pushbutt", -1, u""},
        {u"InPuTfIeLd", 12, u"InputField"},
        {u"del", 4, u"del"},
        {u"ENDIF", 8, u"endif"},
        {u"", -1, u""},
        {u"inputfield ", -1, u""},
        {u"\u0130f", -1, u""},      // dotted capital I is not a keyword letter
        {u"\u212Aeyword", -1, u""}, // nor is the Kelvin sign
    };
    for (const Case &t : cases) {
        const QString word = QString::fromUtf16(t.word);
        SCOPED_TRACE(word.toStdString());
        EXPECT_EQ(catalogue().FindKeywordIndex(word), t.index);
        EXPECT_EQ(catalogue().CanonicalKeyword(word), QString::fromUtf16(t.canonical));
    }
}

TEST(helpcollect, CategoriesOfScreenAndConditions)
{
    for (int n = 1; n <= catalogue().KeywordCount(); ++n) {
        const QString k = catalogue().Keyword(n);
        // The comparison is exact, so it relies on Keyword(n) returning the table's spelling: only
        // "Screen" is Screen, and only if, else and endif are Condition.
        const KeywordCategory expected = k == u"Screen" ? KeywordCategory::Screen
                                         : (k == u"if" || k == u"else" || k == u"endif")
                                             ? KeywordCategory::Condition
                                             : KeywordCategory::Ordinary;
        EXPECT_EQ(catalogue().Category(n), expected) << k.toStdString();
    }
    // Index 0, one past the last keyword and a negative index give empty results rather than
    // failing.
    EXPECT_EQ(catalogue().Keyword(0), QString());
    EXPECT_EQ(catalogue().Keyword(138), QString());
    EXPECT_TRUE(catalogue().Options(-3).isEmpty());
}

TEST(helpcollect, EditDistance)
{
    struct Case
    {
        const char16_t *a;
        const char16_t *b;
        int distance;
    };
    // "abc" to "cab" costs 2, so a transposition counts as two edits. Each pair is also checked
    // reversed, because the distance must be symmetric.
    const Case cases[] = {
        {u"", u"", 0},
        {u"", u"abc", 3},
        {u"kitten", u"sitting", 3},
        {u"inputfeld", u"inputfield", 1},
        {u"A", u"a", 1}, // exact characters: callers lower-case first
        {u"flaw", u"lawn", 2},
        {u"abc", u"cab", 2},
    };
    for (const Case &t : cases) {
        const QString a = QString::fromUtf16(t.a), b = QString::fromUtf16(t.b);
        EXPECT_EQ(helpcollect::EditDistance(a, b), t.distance)
            << a.toStdString() << "/" << b.toStdString();
        EXPECT_EQ(helpcollect::EditDistance(b, a), t.distance);
    }
    // The bounded form answers the limit once the distance cannot be below it.
    EXPECT_EQ(helpcollect::EditDistanceBelow(u"kitten", u"sitting", 10), 3);
    EXPECT_EQ(helpcollect::EditDistanceBelow(u"kitten", u"sitting", 3), 3);
    // The true distance 3 is not below the limit 2, so the limit itself comes back.
    EXPECT_EQ(helpcollect::EditDistanceBelow(u"kitten", u"sitting", 2), 2);
}

TEST(helpcollect, SuggestionRule)
{
    struct Case
    {
        QString word;
        const char16_t *suggested; // empty: none
    };
    const Case cases[] = {
        {QStringLiteral("inputfeld"), u"InputField"},
        {QStringLiteral("INPUTFILD"), u"InputField"},
        // CallVBS (23) and CallVB (25) are both at distance 1: the earlier one wins.
        {QStringLiteral("callvbx"), u"CallVBS"},
        // Every keyword is 9000 edits away: the first keyword wins.
        {QString(9000, u'#'), u"Set"},
        // Nothing is nearer than the starting distance of 10 000.
        {QString(20000, u'x'), u""},
        {QString(3 * 1024 * 1024, u'q'), u""},
    };
    // SuggestKeyword gives -1 when nothing qualifies, and Keyword(-1) is empty, which is how the
    // empty expectation is met.
    for (const Case &t : cases) {
        const int n = catalogue().SuggestKeyword(t.word);
        EXPECT_EQ(catalogue().Keyword(n), QString::fromUtf16(t.suggested))
            << t.word.left(20).toStdString();
    }
    const int image = catalogue().FindKeywordIndex(u"image");
    // SuggestOption answers an index into the shared option list, which Option turns back into the
    // option's text.
    EXPECT_EQ(catalogue().Option(catalogue().SuggestOption(image, u"-transparnt")),
              u"-transparent");
    // For "box", no option is close enough to "x=", so the answer is -1.
    EXPECT_EQ(catalogue().SuggestOption(catalogue().FindKeywordIndex(u"box"), u"x="), -1);
}

// Skipping candidates by their length and stopping a distance early must not change the
// outcome of the plain rule: every candidate in order, kept only when strictly nearer.
TEST(helpcollect, BoundedSuggestionEqualsThePlainRule)
{
    const helpcollect &c = catalogue();
    const QString words[] = {
        QString(),
        QStringLiteral("x"),
        QStringLiteral("scren"),
        QStringLiteral("endiff"),
        QStringLiteral("callvbasyn"),
        QStringLiteral("processingoptions"),
        QStringLiteral("tbl"),
        QStringLiteral("getfieldattr"),
        QStringLiteral("zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"),
        QStringLiteral("ee"),
    };
    for (const QString &word : words) {
        // The reference starts at kNoBest and replaces only on a strictly smaller distance, so
        // ties keep the earliest candidate. Candidates are lower-cased first because EditDistance
        // compares exact characters.
        int best = helpcollect::kNoBest, expected = -1;
        for (int n = 1; n <= c.KeywordCount(); ++n) {
            const int d = helpcollect::EditDistance(word, c.Keyword(n).toLower());
            if (d < best) {
                best = d;
                expected = n;
            }
        }
        EXPECT_EQ(c.SuggestKeyword(word), expected) << word.toStdString();
        const int enter = c.FindKeywordIndex(u"enter");
        best = helpcollect::kNoBest;
        expected = -1;
        // Only the options in the "enter" keyword's run are candidates, and their indexes are
        // positions in the shared option list.
        for (int i = c.OptionStart(enter); i < c.OptionEnd(enter); ++i) {
            const int d = helpcollect::EditDistance(word, c.Option(i).toLower());
            if (d < best) {
                best = d;
                expected = i;
            }
        }
        EXPECT_EQ(c.SuggestOption(enter, word), expected) << word.toStdString();
    }
}

TEST(helpcollect, DescribeCallKeepsTheLastAnswer)
{
    // A fresh catalogue, so the describer installed below reaches no other test.
    helpcollect c;
    EXPECT_EQ(c.CallResultCode(), tovix::language::CallResult::NoAnswer);
    // With no describer set, DescribeCall reports zero parameters, keeps NoAnswer and leaves the
    // parameter list empty.
    EXPECT_EQ(c.DescribeCall(QStringLiteral("Some.Class.Method")), 0);
    EXPECT_EQ(c.CallResultCode(), tovix::language::CallResult::NoAnswer);
    EXPECT_TRUE(c.CallParameters().isEmpty());

    // Records the text it was given, so the test can check that DescribeCall forwards the call
    // text unchanged.
    struct Known final : CallDescriber
    {
        CallDescription DescribeCall(const QString &text) override
        {
            asked = text;
            return {tovix::language::CallResult::Known,
                    QString(),
                    {QStringLiteral("a"), QStringLiteral("b")}};
        }
        QString asked;
    } known;
    c.SetCallDescriber(&known);
    // The return value is the number of parameters in the answer; the result code and the
    // parameters stay readable afterwards.
    EXPECT_EQ(c.DescribeCall(QStringLiteral("X.Y")), 2);
    EXPECT_EQ(known.asked, u"X.Y");
    EXPECT_EQ(c.CallResultCode(), tovix::language::CallResult::Known);
    EXPECT_EQ(c.CallParameters(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}
