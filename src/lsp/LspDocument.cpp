#include "lsp/LspDocument.h"

#include <algorithm>

namespace tovix::lsp {

void LspDocument::setText(QString text)
{
    m_text = std::move(text);
    indexLines();
}

void LspDocument::indexLines()
{
    m_lineStarts.clear();
    m_lineStarts.push_back(0);
    const QChar *data = m_text.constData();
    const qsizetype size = m_text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u'\r') {
            if (i + 1 < size && data[i + 1] == u'\n')
                ++i;
            m_lineStarts.push_back(i + 1);
        } else if (c == u'\n') {
            m_lineStarts.push_back(i + 1);
        }
    }
}

void LspDocument::replace(const Range &range, const QString &newText)
{
    qsizetype from = offsetOf(range.start);
    qsizetype to = offsetOf(range.end);
    if (to < from)
        std::swap(from, to);
    m_text.replace(from, to - from, newText);
    indexLines();
}

qsizetype LspDocument::lineStart(int line) const
{
    if (line < 0)
        return 0;
    if (line >= lineCount())
        return m_text.size();
    return m_lineStarts[size_t(line)];
}

qsizetype LspDocument::lineLength(int line) const
{
    if (line < 0 || line >= lineCount())
        return 0;
    qsizetype end = line + 1 < lineCount() ? m_lineStarts[size_t(line) + 1] : m_text.size();
    const qsizetype start = m_lineStarts[size_t(line)];
    if (end > start && m_text[end - 1] == u'\n')
        --end;
    if (end > start && m_text[end - 1] == u'\r')
        --end;
    return end - start;
}

QStringView LspDocument::lineText(int line) const
{
    return QStringView(m_text).mid(lineStart(line), lineLength(line));
}

qsizetype LspDocument::offsetOf(Position position) const
{
    if (position.line < 0)
        return 0;
    if (position.line >= lineCount())
        return m_text.size();
    const qsizetype character =
        std::clamp<qsizetype>(position.character, 0, lineLength(position.line));
    return lineStart(position.line) + character;
}

Position LspDocument::positionOf(qsizetype offset) const
{
    offset = std::clamp<qsizetype>(offset, 0, m_text.size());
    const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    const int line = int(it - m_lineStarts.begin()) - 1;
    const qsizetype character = std::min(offset - lineStart(line), lineLength(line));
    return {line, int(character)};
}

QString LspDocument::lineBreak() const
{
    if (lineCount() < 2)
        return QStringLiteral("\r\n");
    const qsizetype end = m_lineStarts[1];
    if (end >= 2 && m_text[end - 2] == u'\r' && m_text[end - 1] == u'\n')
        return QStringLiteral("\r\n");
    return QString(m_text[end - 1]);
}

} // namespace tovix::lsp
