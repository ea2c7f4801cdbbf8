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
    scanLineStarts(0, m_text.size());
}

void LspDocument::scanLineStarts(qsizetype from, qsizetype to)
{
    const QChar *data = m_text.constData();
    const qsizetype size = m_text.size();
    for (qsizetype i = from; i < to; ++i) {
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

    // Only the lines around the change are scanned again: from the line before the one
    // holding `from` (a CR ending it may now pair with an LF at `from`) up to the first line
    // that starts at least two characters past `to` (the break ending just before it lies in
    // the text after the change, so it is unchanged); the later starts move by the change in
    // length. Clients send one change per edit, often thousands at a time: a whole scan per
    // change cost the text's length each time.
    auto first = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), from) - 1;
    if (first != m_lineStarts.begin())
        --first;
    const auto kept = std::lower_bound(first, m_lineStarts.end(), to + 2);
    const qsizetype delta = newText.size() - (to - from);
    const std::vector<qsizetype> later(kept, m_lineStarts.end());
    const qsizetype scanFrom = *first;
    m_lineStarts.erase(first + 1, m_lineStarts.end());
    qsizetype scanTo = m_text.size();
    if (!later.empty()) { // up to the break that ends at the first kept start
        scanTo = later.front() + delta - 1;
        if (m_text[scanTo] == u'\n' && m_text[scanTo - 1] == u'\r')
            --scanTo;
    }
    scanLineStarts(scanFrom, scanTo);
    for (const qsizetype start : later)
        m_lineStarts.push_back(start + delta);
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
