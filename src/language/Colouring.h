// Syntax colouring as a pure function: text in, coloured runs out.
//
// A statement (one line, or a line with the lines joined to it by continuation) gets the
// keyword that starts it coloured by its category, round-bracket groups, square-bracket
// variable references, the keyword's options, CallVB targets and parameter names, strings
// and comments, plus the wavy underline of the errors reported on its line. The editor view
// applies the runs to its control; nothing here knows about widgets or byte positions.
//
// Positions are UTF-16 code units within a line (0-based); lines are 0-based.
#pragma once

#include "language/CallDescriber.h"
#include "language/helpcollect.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

namespace tovix::language {

// The nine colour classes. Plain is text that colouring has not touched (colouring off).
enum class ColourClass : std::uint8_t {
    Plain = 0,
    Text,
    String,
    SquareBracket,
    RoundBracket,
    Comment,
    Keyword,
    Screen,
    If,
    Option,
};
inline constexpr int kColourClassCount = 10;

struct ColourSpan
{
    int start = 0; // code units within the line
    int length = 0;
    ColourClass colour = ColourClass::Text;
    friend bool operator==(const ColourSpan &, const ColourSpan &) = default;
};

struct LineColours
{
    int line = 0;                                // 0-based
    std::vector<ColourSpan> spans;               // cover the whole line, in order
    std::vector<std::pair<int, int>> underlines; // (start, length) of wavy underlines
};

// An error entry of the view: its 1-based line and the text to underline on it.
struct ErrorMark
{
    int line = 0; // 1-based
    QString text;
};

// The catalogue in the form colouring needs: lower-cased options by keyword number, and the
// number of the keyword found last (tried first on the next line).
class ColourKeywords
{
public:
    explicit ColourKeywords(const helpcollect &catalogue);

    // Number of the keyword (1-based), -1 when the word is not one. Tries the last hit first.
    int find(QStringView word) const;
    KeywordCategory category(int number) const; // Ordinary for a number out of range
    const QStringList &lowerOptions(int number) const;
    int lastHit() const { return m_last; }

private:
    const helpcollect &m_catalogue;
    std::vector<QStringList> m_lowerOptions; // index = number
    std::vector<KeywordCategory> m_categories;
    std::vector<QString> m_lowerKeywords;
    mutable int m_last = -1;
};

// Call descriptions by call text, filled outside the colouring (the runtime answers slowly).
// Colouring only reads it and notes the texts it had no answer for.
class CallDescriptionCache
{
public:
    // The description of callText, or nullptr when none is held yet (the text is then
    // remembered as wanted).
    const CallDescription *find(const QString &callText);
    void store(const QString &callText, const CallDescription &description);
    // The texts asked for without an answer since the last call; clears the list.
    QStringList takeWanted();
    bool hasWanted() const { return !m_wanted.isEmpty(); }
    // Forget every answer (the runtime link reconnected).
    void clear();
    int size() const { return int(m_answers.size()); }

private:
    QHash<QString, CallDescription> m_answers;
    QStringList m_wanted;
    QSet<QString> m_wantedSet;
};

struct ColourContext
{
    const ColourKeywords &keywords;
    CallDescriptionCache *calls = nullptr; // null: CallVB targets stay uncoloured
    const std::vector<ErrorMark> *errors = nullptr;
};

// The colours of one statement whose lines are given; the first line is document line
// firstLine. Returns one LineColours per given line.
std::vector<LineColours> ColourStatement(const QStringList &lines, int firstLine,
                                         const ColourContext &context);

// Comment runs of one line: from the first "//" that has an even number of double quotes
// and no unclosed "[" before it, to the end of the line. Empty length when none.
ColourSpan FindComment(QStringView line);

// The call target on a CallVB / CallVBasync statement ("x = a.b.c p:=1" gives "a.b.c"),
// or an empty text for other statements.
QString CallTargetOf(QStringView statement);

// Whole lines [first, last] of a text given line by line (last -1: to the end). Starts one
// line before first and further up while the line above continues on the next; each
// continuation block is coloured as one statement.
std::vector<LineColours> ColourLines(const std::function<QString(int)> &lineAt, int lineCount,
                                     int first, int last, const ColourContext &context);

} // namespace tovix::language
