// The options dialog: a two-column property grid ("option", "value") with one row per
// option of the settings model, the selected row's description below the grid, choice
// lists, a folder chooser and free text. OK writes every row; Cancel writes nothing.
#pragma once

#include <QDialog>

#include <vector>

class QLabel;
class QTreeWidget;

namespace tovix::shell {

class ShellSettings;

class OptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OptionsDialog(ShellSettings &settings, QWidget *parent = nullptr);

    int rowCount() const { return int(m_editors.size()); }
    // The value text a row shows ("<number> <text>", "?", or the free text).
    QString valueText(int row) const;
    void setValueText(int row, const QString &text);
    QString description() const;
    QTreeWidget *grid() const { return m_grid; }

    // Writes every row (OK). Returns true when the pretty print mode changed.
    bool apply();

private:
    ShellSettings &m_settings;
    QTreeWidget *m_grid = nullptr;
    QLabel *m_description = nullptr;
    std::vector<QWidget *> m_editors; // one per row, in the rows' order
};

// The "Further options" command: shows the dialog.
void showOptionsDialog(ShellSettings &settings, QWidget *parent);

} // namespace tovix::shell
