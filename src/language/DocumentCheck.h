// The syntax check of a whole script text.
//
// The text is walked line by line; a line ends at CR, LF or CR LF. VT (a soft break) does
// not end a line: the editor control shows it as a mark inside the line, and the line
// numbers of the check must be the control's. Wrapping in the view plays no part: lines
// are always the text's logical lines. A statement continued with " _" is joined with its
// continuation lines, checked as one and reported on its first line. Each statement gets
// the line checks (in order: keyword and options, quotes, square brackets, round brackets;
// one statement may give several records), and the whole script the nesting check, whose
// record comes last. The check never fails: bad input only gives records. A long
// script is checked on two threads, with the same records.
#pragma once

#include "core/ScriptEncoding.h"
#include "language/SyntaxErrorRecord.h"
#include "language/SyntaxPatterns.h"
#include "platform/BoundedRead.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace tovix::language {

// scriptText: the script (CR, LF or CR LF line breaks); filePath goes into every record;
// codePage: the ANSI code page whose characters the checks see (others become "?").
QList<SyntaxErrorRecord> CheckDocument(const SyntaxPatterns &patterns, QStringView scriptText,
                                       const QString &filePath, int codePage);

// The same in at most `parts` stretches of whole statements, each checked on a thread of its
// own; the records are those of the one-stretch check, in the same order. CheckDocument
// uses two for a long script.
QList<SyntaxErrorRecord> CheckDocumentInParts(const SyntaxPatterns &patterns,
                                              QStringView scriptText, const QString &filePath,
                                              int codePage, int parts);

// A script file checked as it is read: a piece of about pieceBytes at a time is decoded as
// the editor loads a script (CR pairs, CR LF and LF as in the editor's text) and checked on
// `threads` threads while the next is read, so that neither the file's bytes nor its whole
// text are held at once. The records are those of CheckDocument on the loaded text.
struct FileCheck
{
    platform::FileRead fileRead; // how reading went
    QString refusal;             // read, but not a text the checker takes (UTF-16)
    core::ScriptEncoding encoding = core::ScriptEncoding::None;
    bool hadInvalidBytes = false; // some bytes were read as U+FFFD
    QList<SyntaxErrorRecord> records;

    bool ok() const { return fileRead.ok() && refusal.isEmpty(); }
};
FileCheck CheckScriptFile(const SyntaxPatterns &patterns, const QString &path,
                          const QString &filePath, int codePage, std::uint64_t maxBytes,
                          qsizetype pieceBytes = qsizetype(1) << 20, int threads = 2);

// The same with patterns prepared from the process-wide checker catalogue.
QList<SyntaxErrorRecord> CheckDocument(QStringView scriptText, const QString &filePath,
                                       int codePage);

// The catalogue used by the overload above (built on first use, never changed).
const helpcollect &CheckerCatalogue();

} // namespace tovix::language
