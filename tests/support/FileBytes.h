// Whole files written and read by the tests that work with Qt paths.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace tovix::testing {

inline void PutFileBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << file.toStdString();
}

// The file's bytes; "<missing>" when it cannot be read.
inline QByteArray FileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace tovix::testing
