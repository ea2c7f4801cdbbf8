/*
 * Compares a test's output byte for byte with an expected file. On a mismatch it writes the actual
 * bytes to the review file named by GoldenReviewPath. The failure message gives the first
 * differing line, or says the expected file is missing, and names the review file or says it could
 * not be written.
 */
#include "support/GoldenFile.h"

#include <QFile>

namespace tovix::testing {
namespace {

// 1-based number of the first line where a and b differ.
qsizetype firstDifferentLine(const QByteArray &a, const QByteArray &b)
{
    qsizetype line = 1;
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common && a[i] == b[i]; ++i) {
        if (a[i] == '\n')
            ++line;
    }
    return line;
}

} // namespace

QString GoldenReviewPath(const QString &expectedPath)
{
    return expectedPath + QStringLiteral(".new");
}

::testing::AssertionResult MatchesGoldenFile(const QString &expectedPath, const QByteArray &actual)
{
    QFile expectedFile(expectedPath);
    const bool haveExpected = expectedFile.open(QIODevice::ReadOnly);
    // An unreadable expected file counts as missing and fails, even for empty output.
    const QByteArray expected = haveExpected ? expectedFile.readAll() : QByteArray();
    QFile review(GoldenReviewPath(expectedPath));
    if (haveExpected && expected == actual) {
        // A match removes any review file left by an earlier failure.
        if (review.exists())
            review.remove();
        return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure();
    if (!haveExpected)
        failure << "no expected file " << expectedPath.toStdString();
    else
        failure << expectedPath.toStdString() << " differs from line "
                << firstDifferentLine(expected, actual);
    // The review file is rewritten on each failure; a short write is reported like a failed open.
    if (review.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        review.write(actual) == actual.size())
        failure << "; the actual output is in " << review.fileName().toStdString();
    else
        failure << "; could not write " << review.fileName().toStdString();
    return failure;
}

} // namespace tovix::testing
