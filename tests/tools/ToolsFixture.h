// Small helpers of the folder tools' tests: a temporary folder to write script files into.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tovix::tools::testing {

class ScriptFolder
{
public:
    ScriptFolder() { EXPECT_TRUE(m_dir.isValid()); }
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.path() + u'/' + relative; }
    // Writes the bytes (folders made as needed) and returns the full path.
    QString write(const QString &relative, const QByteArray &bytes) const
    {
        const QString full = file(relative);
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return full;
    }
    void setModified(const QString &relative, const QDateTime &time) const
    {
        QFile f(file(relative));
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }

private:
    QTemporaryDir m_dir;
};

} // namespace tovix::tools::testing
