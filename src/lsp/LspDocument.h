// One script open in the language client: its text as the client holds it, and the
// conversion between protocol positions and offsets into that text.
//
// Positions are (line, character) with both 0-based and character counted in UTF-16 code
// units, as the protocol says; QString is UTF-16, so a character is an index into the line.
// Lines end at CR LF, CR or LF (all three are taken, none is ever rewritten); a VT is not a
// line end. A position past the end of its line means the line's end, a line past the last
// one means the end of the text, and a position inside a CR LF pair means the line's end.
#pragma once

#include <QString>

#include <vector>

namespace tovix::lsp {

struct Position
{
    int line = 0;      // 0-based
    int character = 0; // 0-based, UTF-16 code units
};

struct Range
{
    Position start;
    Position end;
};

class LspDocument
{
public:
    LspDocument() { setText({}); }
    explicit LspDocument(QString text, int version = 0) : m_version(version)
    {
        setText(std::move(text));
    }

    const QString &text() const { return m_text; }
    int version() const { return m_version; }
    void setVersion(int version) { m_version = version; }
    void setText(QString text);

    // Replaces the text between two positions (an incremental change).
    void replace(const Range &range, const QString &newText);

    int lineCount() const { return int(m_lineStarts.size()); }
    qsizetype lineStart(int line) const;
    qsizetype lineLength(int line) const; // without the line break
    QStringView lineText(int line) const;
    qsizetype offsetOf(Position position) const;
    Position positionOf(qsizetype offset) const;

    // The first line break of the text ("\r\n", "\r" or "\n"); CR LF when there is none.
    QString lineBreak() const;

private:
    void indexLines();
    // Appends the start of each line after a break that begins in [from, to).
    void scanLineStarts(qsizetype from, qsizetype to);

    QString m_text;
    int m_version = 0;
    std::vector<qsizetype> m_lineStarts; // offset of each line's first character
};

} // namespace tovix::lsp
