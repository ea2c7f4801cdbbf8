/*
 * Finds the first if / else / endif nesting error of a script in one pass. CheckNesting classifies
 * each line and passes it, with its 0-based number, to a NestingTracker. Add keeps the if and
 * endif counts, a depth and an else state, and remembers the first line of each error kind; Finish
 * then picks one error by rank and fills the record.
 */
#include "language/NestingCheck.h"

#include "core/UiText.h"

namespace tovix::language {

using core::UiText;

void NestingTracker::Add(NestingWord word, int line)
{
    switch (word) {
    case NestingWord::None:
        break;
    case NestingWord::If:
        ++m_ifs;
        if (m_firstOpenIf < 0)
            m_firstOpenIf = line;
        if (m_depth >= 0)
            m_elseAllowed = true;
        ++m_depth;
        break;
    case NestingWord::Endif:
        ++m_endifs;
        if (m_ifs == m_endifs)
            m_firstOpenIf = -1;
        if (m_ifs < m_endifs && m_firstSurplusEndif < 0)
            m_firstSurplusEndif = line;
        --m_depth;
        if (m_elseDepth > 0)
            --m_elseDepth;
        m_elseAllowed = m_elseDepth <= 0;
        break;
    case NestingWord::Else:
        // The remembered line is the first else that has no if, not merely the first else.
        if ((m_endifs >= m_ifs || (m_depth < 1 && !m_elseAllowed)) && m_firstElseWithoutIf < 0)
            m_firstElseWithoutIf = line;
        ++m_elseDepth;
        m_elseAllowed = false;
        break;
    }
}

SyntaxErrorCode NestingTracker::Finish(SyntaxErrorRecord &record) const
{
    SyntaxErrorCode code = SyntaxErrorCode::None;
    int line = -1;
    if (m_firstElseWithoutIf >= 0) {
        code = SyntaxErrorCode::ElseWithoutIf;
        line = m_firstElseWithoutIf;
        record.messageKey = QStringLiteral("elsewithoutif");
        record.message = UiText(u"elsewithoutif");
    } else if (m_endifs < m_ifs) {
        code = SyntaxErrorCode::IfWithoutEndif;
        line = m_firstOpenIf;
        record.messageKey = QStringLiteral("ifwithoutendif");
        record.message = UiText(u"ifwithoutendif");
    } else if (m_firstSurplusEndif >= 0) {
        code = SyntaxErrorCode::SurplusEndif;
        line = m_firstSurplusEndif;
        record.messageKey = QStringLiteral("endifwithoutif");
        record.message = UiText(u"endifwithoutif");
    } else {
        return SyntaxErrorCode::None;
    }
    record.code = code;
    record.line = line + 1;
    record.detail = UiText(u"supposition");
    record.startPos = 1;
    return code;
}

SyntaxErrorCode CheckNesting(const QStringList &lines, SyntaxErrorRecord &record)
{
    NestingTracker tracker;
    for (qsizetype x = 0; x < lines.size(); ++x)
        tracker.Add(SyntaxPatterns::ClassifyNesting(lines[x]), int(x));
    return tracker.Finish(record);
}

} // namespace tovix::language
