// The folder a tool window works in: its field, a button that browses for a folder and one
// that takes the folder of the active script (with a trailing separator). The search, the
// folder check and the other folder tools share it.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

namespace tovix::shell {

class FolderRow : public QWidget
{
    Q_OBJECT
public:
    struct Texts
    {
        QString browse;      // the browse button
        QString useActive;   // the button that takes the active script's folder
        QString browseTitle; // the title of the folder dialog
    };
    // activeScriptPath: the active script's path, empty without one.
    FolderRow(Texts texts, std::function<QString()> activeScriptPath, QWidget *parent = nullptr);

    QString folder() const;
    void setFolder(const QString &folder);
    QLineEdit *field() const { return m_field; }
    QPushButton *browseButton() const { return m_browse; }
    QPushButton *useActiveButton() const { return m_useActive; }

    // The folder of a path with a trailing separator ("" for an empty path).
    static QString folderOf(const QString &path);

private:
    QString m_browseTitle;
    std::function<QString()> m_activeScriptPath;
    QLineEdit *m_field = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_useActive = nullptr;
};

} // namespace tovix::shell
