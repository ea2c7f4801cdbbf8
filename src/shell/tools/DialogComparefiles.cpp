#include "shell/tools/DialogComparefiles.h"

#include "core/Settings.h"
#include "core/UiText.h"
#include "shell/base/ShellSettings.h"
#include "shell/base/ResultListView.h"
#include "shell/tools/CompareWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::shell {

DialogComparefiles::DialogComparefiles(ShellSettings &settings, ToolWindows &registry,
                                       ToolWindowServices services)
    : ToolWindow(settings, registry, {u"CompareFiles2"_qs, QSize(1150, 950), false, false, true}),
      m_registry(registry), m_services(std::move(services))
{
    startProgram = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    showMessage = [this](const QString &text, const QString &title) {
        QMessageBox::warning(this, title, text);
    };
    setWindowTitle(core::UiText(u"title_dlg_compare_files"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_base = new QLineEdit(this);
    m_revised = new QLineEdit(this);
    auto *chooseBase = new QPushButton(core::UiText(u"button_selectcomparefile1"), this);
    auto *chooseRevised = new QPushButton(core::UiText(u"button_selectcomparefile2"), this);
    auto *current = new QPushButton(core::UiText(u"button_setfile1_activescript"), this);
    auto *compareButton = new QPushButton(core::UiText(u"button_docompare"), this);
    grid->addWidget(new QLabel(core::UiText(u"static_comparefiles_2"), this), 0, 0);
    grid->addWidget(m_base, 0, 1);
    grid->addWidget(chooseBase, 0, 2);
    grid->addWidget(new QLabel(core::UiText(u"static_comparefiles_3"), this), 1, 0);
    grid->addWidget(m_revised, 1, 1);
    grid->addWidget(chooseRevised, 1, 2);
    grid->addWidget(current, 1, 3);
    grid->addWidget(compareButton, 2, 3);
    layout->addLayout(grid);
    auto *box = new QGroupBox(core::UiText(u"static_comparefiles_1"), this);
    auto *boxLayout = new QVBoxLayout(box);
    m_list = new ResultListView({{core::UiText(u"file_size"), ColumnKind::Number, 120},
                                 {core::UiText(u"created"), ColumnKind::Date, 180},
                                 {core::UiText(u"backup"), ColumnKind::Text, 560}},
                                box);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    boxLayout->addWidget(m_list);
    layout->addWidget(box, 1);

    const auto choose = [this](QLineEdit *edit) {
        const QString path = QFileDialog::getOpenFileName(this, core::UiText(u"selectfile"));
        if (!path.isEmpty())
            edit->setText(path);
    };
    connect(chooseBase, &QPushButton::clicked, this, [this, choose] { choose(m_base); });
    connect(chooseRevised, &QPushButton::clicked, this, [this, choose] { choose(m_revised); });
    connect(current, &QPushButton::clicked, this, &DialogComparefiles::useActiveScript);
    connect(compareButton, &QPushButton::clicked, this, [this] { compare(); });
    connect(m_list, &ResultListView::rowActivated, this, &DialogComparefiles::chooseBackup);
}

CompareWindow *DialogComparefiles::lastCompareWindow() const
{
    return m_lastWindow;
}

void DialogComparefiles::useActiveScript()
{
    const QString script = m_services.activeScriptPath ? m_services.activeScriptPath() : QString();
    m_revised->setText(script);
    m_list->results().clear();
    m_backups.clear();
    if (script.isEmpty())
        return;
    const auto folder = settings().number(core::setting::kBackupDirectory) == 2
                            ? tools::BackupFolder::Subfolder
                            : tools::BackupFolder::Beside;
    m_backups = tools::ListBackups(script, folder);
    QList<QStringList> rows;
    for (const tools::BackupRow &row : m_backups)
        rows.append({row.sizeText, row.timeText, row.name});
    m_list->results().appendRows(rows);
}

void DialogComparefiles::chooseBackup(int row)
{
    if (row >= 0 && row < int(m_backups.size()))
        m_base->setText(m_backups[size_t(row)].path);
}

DialogComparefiles::CompareResult DialogComparefiles::compare()
{
    const QString first = m_base->text();
    const QString second = m_revised->text();
    if (!QFileInfo(first).isFile() || !QFileInfo(second).isFile()) {
        showMessage(u"File(s) not found!"_qs, u"Problem:"_qs);
        return CompareResult::NotFound;
    }
    const auto command = tools::BuildCompareCommand(
        settings().text(core::setting::kCompareToolParameters), first, second);
    // A program named by a path must be there; a bare name is looked up on the PATH.
    const bool present = command && (!QFileInfo(command->program).isAbsolute() ||
                                     QFileInfo(command->program).isExecutable());
    if (present &&
        startProgram(command->program, command->arguments))
        return CompareResult::ProgramStarted;
    const int codePage = ScriptCodePage(settings());
    const CompareSource left = CompareSource::file(first, codePage);
    const CompareSource right = CompareSource::file(second, codePage);
    m_lastWindow = ShowCompareToolWindow(settings(), m_registry, left, right);
    return CompareResult::OwnWindow;
}

} // namespace tovix::shell
