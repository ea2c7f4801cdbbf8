// Golden files: a test's output compared with an expected file kept in tests/data.
//
// One behaviour for every test: on a mismatch the actual output is written to
// "<expected file>.new" beside it, for a person to review and, when right, rename over the
// expected file; on a match a stale "<expected file>.new" from an earlier run is removed.
// Bytes are compared as they are: callers decide the line ends they produce.
#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace tovix::testing {

// Use as EXPECT_TRUE(MatchesGoldenFile(path, actual)). A missing expected file is a
// mismatch (the .new then holds a first expected file to review).
::testing::AssertionResult MatchesGoldenFile(const QString &expectedPath, const QByteArray &actual);

// The review file of expectedPath.
QString GoldenReviewPath(const QString &expectedPath);

} // namespace tovix::testing
