// The "windows" dialog of the Window panel: lists the open script windows and lets the
// user activate or close them.
#pragma once

#include <QDialog>

class QListWidget;

namespace tovix::shell {

class DocumentTabs;

class WindowsDialog : public QDialog
{
    Q_OBJECT
public:
    WindowsDialog(DocumentTabs &tabs, QWidget *parent = nullptr);

private:
    void refill();

    DocumentTabs &m_tabs;
    QListWidget *m_list = nullptr;
};

} // namespace tovix::shell
