// The list of syntax errors: one row per error (line, message, detail, script), without
// duplicates; a double-click opens the script and puts the caret on the line. The window
// is a top-level window of its own, hidden until the user asks for it; closing it stores
// its placement ("WindowState.SyntaxCheck") and hides it.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace tovix::shell {

class ShellSettings;

struct SyntaxRow
{
    QString detail;
    QString message;
    int code = 0;
    int line = 0; // 1-based
    int position = -1;
    QString found;
    QString suggestion;
    QString filePath;
};

class DialogSyntaxcheck : public QDialog
{
    Q_OBJECT
public:
    explicit DialogSyntaxcheck(ShellSettings &settings, QWidget *parent = nullptr);

    // Adds a row unless one with the same line, detail and path is shown. True when added.
    bool AddErrorRow(const SyntaxRow &row);
    int rowCount() const;
    const std::vector<SyntaxRow> &rows() const { return m_rows; }
    QTreeWidget *list() const { return m_list; }
    // Stores the placement as "WindowState.SyntaxCheck".
    void storePlacement();

    // Opens the script of a row and goes to its line (the application's opening).
    std::function<void(const QString &path, int line)> jumpTo;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onDoubleClicked(QTreeWidgetItem *item);

    ShellSettings &m_settings;
    QTreeWidget *m_list = nullptr;
    std::vector<SyntaxRow> m_rows;
};

} // namespace tovix::shell
