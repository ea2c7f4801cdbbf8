/*
 * Builds the options grid from core::optionRows(). Each row gets a combo, a folder box or a line
 * edit, kept in m_editors in row order. OK gathers every editor's text in that same order and
 * hands the list to core::applyOptionRows. Selecting a row looks up its description by the key
 * stored in the item.
 */
#include "shell/options/OptionsDialog.h"

#include "core/SettingsOptions.h"
#include "core/UiText.h"
#include "shell/base/ShellSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tovix::shell {
namespace {

QWidget *folderEditor(const QString &value, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(value, box);
    // The name "value" is how valueText and setValueText find the edit inside the composite box.
    edit->setObjectName(QStringLiteral("value"));
    auto *browse = new QPushButton(QStringLiteral("..."), box);
    browse->setFixedWidth(28);
    row->addWidget(edit, 1);
    row->addWidget(browse);
    QObject::connect(browse, &QPushButton::clicked, box, [edit, box] {
        const QString dir =
            QFileDialog::getExistingDirectory(box, core::UiText(u"set_template_dir"), edit->text());
        if (!dir.isEmpty())
            edit->setText(QDir::toNativeSeparators(dir) + QDir::separator());
    });
    return box;
}

} // namespace

OptionsDialog::OptionsDialog(ShellSettings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setWindowTitle(core::UiText(u"title_dlg_editor_options"));
    auto *column = new QVBoxLayout(this);
    m_grid = new QTreeWidget(this);
    m_grid->setColumnCount(2);
    m_grid->setHeaderLabels({core::UiText(u"option"), core::UiText(u"value")});
    // Scaled from 96 dpi: at 144 dpi the first column is 400*144/96 = 600 pixels.
    m_grid->setColumnWidth(0, int(400 * logicalDpiX() / 96.0));
    m_grid->setRootIsDecorated(true);
    m_grid->setAlternatingRowColors(true);
    auto *group = new QTreeWidgetItem(m_grid, {core::UiText(u"title_dlg_editor_options")});
    group->setFirstColumnSpanned(true);
    // Enabled but not selectable. Having no UserRole key, it shows an empty description.
    group->setFlags(Qt::ItemIsEnabled);

    const std::vector<core::OptionRow> &rows = core::optionRows();
    for (const core::OptionRow &row : rows) {
        auto *item = new QTreeWidgetItem(group, {core::UiText(row.key)});
        // The description text key is the option key plus "_text", read back in the
        // currentItemChanged handler.
        item->setData(0, Qt::UserRole, row.key.toString() + QStringLiteral("_text"));
        const QString current = core::currentValueText(row, settings.core());
        QWidget *editor = nullptr;
        switch (row.kind) {
        case core::OptionRow::Kind::Choice: {
            auto *combo = new QComboBox(m_grid);
            for (const core::OptionChoice &choice : row.choices)
                combo->addItem(core::choiceText(choice));
            if (combo->findText(current) < 0)
                combo->addItem(current); // "?" for a stored number no choice matches
            combo->setCurrentText(current);
            editor = combo;
            break;
        }
        case core::OptionRow::Kind::Folder:
            editor = folderEditor(current, m_grid);
            break;
        case core::OptionRow::Kind::Text:
            editor = new QLineEdit(current, m_grid);
            break;
        }
        m_grid->setItemWidget(item, 1, editor);
        // Editors are appended in the same order as rows, so index i in valueText and apply
        // matches rows[i].
        m_editors.push_back(editor);
    }
    group->setExpanded(true);
    column->addWidget(m_grid, 1);

    m_description = new QLabel(this);
    m_description->setWordWrap(true);
    m_description->setMinimumHeight(48);
    m_description->setFrameShape(QFrame::StyledPanel);
    column->addWidget(m_description);
    connect(m_grid, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        const QString key = item ? item->data(0, Qt::UserRole).toString() : QString();
        m_description->setText(key.isEmpty() ? QString() : core::UiText(key));
    });

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(core::UiText(u"idok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(core::UiText(u"idcancel"), QDialogButtonBox::RejectRole);
    // OK writes the settings before closing. Cancel closes without calling apply.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(int(820 * logicalDpiX() / 96.0), 560);
}

QString OptionsDialog::valueText(int row) const
{
    // at() throws for a row outside 0..rowCount()-1.
    QWidget *editor = m_editors.at(std::size_t(row));
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        return combo->currentText();
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        return edit->text();
    // Neither combo nor edit, so it is the folder box; its text sits in the named child edit.
    if (auto *edit = editor->findChild<QLineEdit *>(QStringLiteral("value")))
        return edit->text();
    return {};
}

void OptionsDialog::setValueText(int row, const QString &text)
{
    QWidget *editor = m_editors.at(std::size_t(row));
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(text);
    else if (auto *inner = editor->findChild<QLineEdit *>(QStringLiteral("value")))
        inner->setText(text);
}

QString OptionsDialog::description() const
{
    return m_description->text();
}

bool OptionsDialog::apply()
{
    std::vector<QString> texts;
    // All rows are sent, changed or not, in row order.
    for (int i = 0; i < rowCount(); ++i)
        texts.push_back(valueText(i));
    return core::applyOptionRows(m_settings.core(), texts);
}

void showOptionsDialog(ShellSettings &settings, QWidget *parent)
{
    // Modal and on the stack: the dialog is gone once exec returns.
    OptionsDialog dialog(settings, parent);
    dialog.exec();
}

} // namespace tovix::shell
