// The list of syntax errors: one row per error (line, message, detail, script), without
// duplicates; a double-click asks to open the script at the row's line. The window is a
// tool window of its own ("WindowState.SyntaxCheck", 540 x 400 by default), hidden until
// the user asks for it; closing it stores its placement and hides it. Its headings do not
// sort: rows stay in the order the errors were found.
#pragma once

#include "language/SyntaxErrorRecord.h"
#include "shell/base/ResultModel.h"
#include "shell/base/ToolWindow.h"

#include <QSet>
#include <QString>

#include <vector>

namespace tovix::shell {

class ResultListView;
class ShellSettings;
class ToolWindows;

struct SyntaxRow
{
    QString detail;
    QString message;
    language::SyntaxErrorCode code = language::SyntaxErrorCode::None;
    int line = 0; // 1-based
    int position = -1;
    QString found;
    QString suggestion;
    QString filePath;
};

class DialogSyntaxcheck : public ToolWindow
{
    Q_OBJECT
public:
    DialogSyntaxcheck(ShellSettings &settings, ToolWindows &toolWindows);

    // Adds a row unless one with the same line, detail and path is listed (exact
    // comparisons). True when added.
    bool AddErrorRow(const SyntaxRow &row);
    int rowCount() const { return m_rows->rowCount(); }
    // The row records in the order they were added (row i of the list's model).
    const std::vector<SyntaxRow> &rows() const { return m_rows->records(); }
    ResultListView *list() const { return m_list; }

signals:
    // A row was double-clicked: open path and put the caret on line (0: no line).
    void jumpRequested(const QString &path, int line);

private:
    struct RowKey
    {
        int line;
        QString detail;
        QString filePath;
        bool operator==(const RowKey &other) const = default;
        friend size_t qHash(const RowKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.line, key.detail, key.filePath);
        }
    };

    void onRowActivated(int row);

    ResultListView *m_list = nullptr;
    RecordModel<SyntaxRow> *m_rows = nullptr; // owned by the list
    QSet<RowKey> m_keys;
};

} // namespace tovix::shell
