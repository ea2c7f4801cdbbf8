// The one place where positions within a line convert between UTF-16 code units (what the
// model code counts) and UTF-8 bytes (what the editor control counts).
#pragma once

#include <QStringView>
#include <QVarLengthArray>

namespace tovix::shell {

class Utf8Offsets
{
public:
    explicit Utf8Offsets(QStringView text);
    // Byte offset of code unit index (0..size); an index inside a surrogate pair gives the
    // offset after the pair.
    long byteAt(qsizetype index) const;
    long totalBytes() const { return m_offsets.back(); }

private:
    QVarLengthArray<long, 512> m_offsets;
};

// Code unit index of a byte offset within text (a byte inside a character gives the index
// of that character).
qsizetype unitAtByte(QStringView text, long byteOffset);

} // namespace tovix::shell
