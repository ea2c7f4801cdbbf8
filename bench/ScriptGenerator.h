// Generates realistic scripts for benchmarks and samples: Screen sections with field
// commands, nested if/else/endif, continued statements, comments, strings holding "//",
// V[...] and &V[...] references, and now and then an error an author would make.
// Deterministic: the same seed gives the same script.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace tovix::bench {

// All randomness comes from m_state, and each Generate call continues from where the last one
// stopped, so only the first call on a fresh generator repeats for a given seed.
class ScriptGenerator
{
public:
    // A seed of 0 is replaced by 1, so seeds 0 and 1 give the same script.
    explicit ScriptGenerator(std::uint32_t seed = 1) : m_state(seed ? seed : 1) {}

    // A script of at least lineCount lines (CR LF line breaks); errorPercent of the
    // statements carry an error.
    QString Generate(int lineCount, int errorPercent = 1)
    {
        QStringList lines;
        int screen = 100;
        // Whole screens are added (three header lines, 8 to 19 statements, a blank line) until the
        // count is reached; the loop below then trims to exactly lineCount lines, which can cut
        // through an if block.
        while (lines.size() < lineCount) {
            lines << QStringLiteral("// Screen %1: fields for the %2 view")
                         .arg(screen)
                         .arg(pick(kWords));
            // Screen numbers start at 100 and are padded to four digits, giving SAPMF02K.0100.
            lines << QStringLiteral("Screen SAPMF02K.%1").arg(screen++, 4, 10, QLatin1Char('0'));
            lines << QStringLiteral("  Title \"%1 %2\"").arg(pick(kWords), pick(kWords));
            const int fields = 8 + int(next() % 12);
            for (int i = 0; i < fields; ++i)
                statement(lines, 1, errorPercent);
            lines << QString();
        }
        while (lines.size() > lineCount)
            lines.removeLast();
        // CR LF goes only between lines, so the text has no trailing line break.
        return lines.join(QStringLiteral("\r\n"));
    }

private:
    static constexpr const char *kWords[] = {"Vendor", "Plant",  "Order",    "Material", "Region",
                                             "Street", "Amount", "Currency", "Date",     "Partner"};

    std::uint32_t next()
    {
        // A linear congruential step modulo 2^32 through unsigned wraparound.
        m_state = m_state * 1664525u + 1013904223u;
        // Dropping the low 8 bits, whose periods are short in a power-of-two generator, leaves a
        // 24-bit value.
        return m_state >> 8;
    }
    template <size_t N> QString pick(const char *const (&words)[N])
    {
        return QString::fromLatin1(words[next() % N]);
    }
    // For example "z_vendor3": a lowercased word followed by one digit.
    QString var() { return QStringLiteral("z_%1%2").arg(pick(kWords).toLower()).arg(next() % 10); }
    QString indent(int depth) const { return QString(depth * 2, u' '); }

    void statement(QStringList &lines, int depth, int errorPercent)
    {
        // With errorPercent 1, only a draw of 0 out of 0 to 99 marks the statement, about 1 in
        // 100.
        const bool error = int(next() % 100) < errorPercent;
        const QString in = indent(depth);
        // Row and column are drawn for every statement, even for kinds that do not use them, so
        // each statement takes the same first draws.
        const int row = 1 + int(next() % 20), col = 1 + int(next() % 60);
        // Cases 0 and 1 both give InputField, making it twice as likely as any other kind.
        switch (next() % 10) {
        case 0:
        case 1:
            // %1 appears twice, so the label and the field share a row; the field starts 20
            // columns to the right.
            lines << in + QStringLiteral("InputField (%1,%2) \"%3\" (%1,%4) %5=%6 name=\"%7\" "
                                         "-upperCase techName=\"LFA1-%8\"")
                              .arg(row)
                              .arg(col)
                              .arg(pick(kWords))
                              .arg(col + 20)
                              .arg(error ? QStringLiteral("sise") : QStringLiteral("size"))
                              .arg(1 + next() % 30)
                              .arg(var(), pick(kWords).toUpper());
            break;
        case 2:
            lines << in + QStringLiteral("del F[%1]").arg(pick(kWords));
            lines << in + QStringLiteral("pos F[%1] (%2,%3)").arg(pick(kWords)).arg(row).arg(col);
            break;
        case 3:
            lines << in + QStringLiteral("Set V[%1] \"&V[%2]-&F[%3]\" // copy of the %3")
                              .arg(var(), var(), pick(kWords));
            break;
        case 4:
            lines << in + QStringLiteral(
                              "Text (%1,%2) \"See http://intranet/%3 // not a comment\" -border")
                              .arg(row)
                              .arg(col)
                              .arg(pick(kWords).toLower());
            break;
        case 5:
            // The trailing "_" continues the statement on the next, further-indented line.
            lines << in + QStringLiteral("PushButton (toolbar) \"%1\" process=\"%2.txt\" _")
                              .arg(pick(kWords), var());
            lines << in + QStringLiteral("    size=(1,12) -noIcon");
            break;
        case 6:
            // Nesting stops at depth 4; there case 6 falls through to a plain Set.
            if (depth < 4) {
                lines << in + QStringLiteral("if V[%1] and Q[Transaction=XK02]").arg(var());
                statement(lines, depth + 1, errorPercent);
                // An else branch follows in about half of the ifs.
                if (next() % 2) {
                    lines << in + QStringLiteral("else");
                    statement(lines, depth + 1, errorPercent);
                }
                lines << in + QStringLiteral("endif");
                break;
            }
            [[fallthrough]];
        case 7:
            lines << in + (error ? QStringLiteral("Set V[%1] 'text'")
                                 : QStringLiteral("Set V[%1] \"text\""))
                              .arg(var());
            break;
        case 8:
            lines << in + (error ? QStringLiteral("inputfeld (1,1) \"x\"")
                                 : QStringLiteral("Enter \"/11\""));
            break;
        default:
            lines << in + QStringLiteral("Set V[%1] &V[%2] + 1 -stringLength").arg(var(), var());
            break;
        }
    }

    std::uint32_t m_state;
};

} // namespace tovix::bench
