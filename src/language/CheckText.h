// The form of a statement that the line checks read.
//
// The statement is lower-cased, its leading blanks are removed and every character that
// the ANSI code page cannot hold becomes "?". The checks work on characters, never on the
// code page's bytes: in a multibyte code page a character's bytes may include the byte of
// "[" or "\"", which must not count as one. Each code point of the statement becomes exactly
// one character here (a character outside the basic plane, which none of the supported code
// pages holds, becomes one "?"), so a position in the checked form plus the number of
// removed blanks is a code-point position in the statement.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace tovix::language {

struct CheckText
{
    QString text;          // the checked form
    int firstLetter = -1;  // index in text of the first letter a-z; -1 when there is none
    int removedBlanks = 0; // leading blanks removed (code points)
};

// Builds checked forms for one code page; keeps a cache of which characters it can hold.
class CheckTextBuilder
{
public:
    explicit CheckTextBuilder(int codePage);

    // Fills out (reusing its storage) with the checked form of statement.
    void Build(QStringView statement, CheckText &out);
    CheckText Build(QStringView statement);

private:
    bool canHold(char16_t c);

    int m_codePage;
    std::vector<std::uint8_t> m_known; // per BMP character: 0 unknown, 1 held, 2 not held
};

// The lower case used by the checks: A-Z to a-z; another character's simple lower case
// unless that would be ASCII (so no non-ASCII letter turns into a keyword letter).
char32_t CheckLower(char32_t c);

} // namespace tovix::language
