/*
 * Builds one horizontal row of an expanding line edit and two buttons. The field holds the folder,
 * and both buttons change it only through setFolder. The object names let tests find each widget.
 */
#include "shell/base/FolderRow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tovix::shell {

FolderRow::FolderRow(Texts texts, std::function<QString()> activeScriptPath, QWidget *parent)
    : QWidget(parent), m_browseTitle(std::move(texts.browseTitle)),
      m_activeScriptPath(std::move(activeScriptPath))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("folder"));
    m_browse = new QPushButton(texts.browse, this);
    m_browse->setObjectName(QStringLiteral("browseFolder"));
    m_useActive = new QPushButton(texts.useActive, this);
    m_useActive->setObjectName(QStringLiteral("useActiveFolder"));
    // Stretch 1 gives the field all spare width while the buttons keep their size.
    layout->addWidget(m_field, 1);
    layout->addWidget(m_browse);
    layout->addWidget(m_useActive);

    connect(m_useActive, &QPushButton::clicked, this,
            [this] { setFolder(folderOf(m_activeScriptPath ? m_activeScriptPath() : QString())); });
    connect(m_browse, &QPushButton::clicked, this, [this] {
        // The dialog opens at the field's current folder; cancelling returns an empty string,
        // which leaves the field as it was.
        const QString dir = QFileDialog::getExistingDirectory(this, m_browseTitle, folder());
        if (!dir.isEmpty())
            setFolder(dir);
    });
}

QString FolderRow::folder() const
{
    return m_field->text();
}

void FolderRow::setFolder(const QString &folder)
{
    m_field->setText(folder);
}

QString FolderRow::folderOf(const QString &path)
{
    if (path.isEmpty())
        return {};
    // absolutePath is the file's folder, a relative path resolved against the current directory:
    // "C:/a/b.txt" gives "C:/a", then "C:/a/". A root such as "/" already ends in '/' and gets
    // nothing added.
    QString folder = QFileInfo(path).absolutePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace tovix::shell
