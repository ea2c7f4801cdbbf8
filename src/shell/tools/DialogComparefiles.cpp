/*
 * A tool window that picks two files and compares them. The revised field can be set to the active
 * script, which also lists that script's backups, and activating a backup row makes it the base
 * file. Comparing first tries the external program built from the compare-tool parameters setting,
 * then falls back to a CompareWindow inside a tool window. startProgram and showMessage are
 * members holding callables, set here to a detached process start and a warning box; replacing
 * them changes how programs start and how problems are shown.
 */
#include "shell/tools/DialogComparefiles.h"

#include "core/Settings.h"
#include "core/UiText.h"
#include "shell/base/ResultListView.h"
#include "shell/base/ShellSettings.h"
#include "shell/tools/CompareWindow.h"

#include <QDateTime>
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
    // startDetached returns false when the program cannot be started, which compare() treats as a
    // reason to fall back to the own window.
    startProgram = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    showMessage = [this](const QString &text, const QString &title) {
        QMessageBox::warning(this, title, text);
    };
    setWindowTitle(core::UiText(u"title_dlg_compare_files"));
    buildWidgets();
    wire();
}

void DialogComparefiles::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_base = new QLineEdit(this);
    m_base->setObjectName(u"baseFile"_qs);
    m_revised = new QLineEdit(this);
    m_revised->setObjectName(u"revisedFile"_qs);
    m_chooseBase = new QPushButton(core::UiText(u"button_selectcomparefile1"), this);
    m_chooseBase->setObjectName(u"chooseBase"_qs);
    m_chooseRevised = new QPushButton(core::UiText(u"button_selectcomparefile2"), this);
    m_chooseRevised->setObjectName(u"chooseRevised"_qs);
    m_current = new QPushButton(core::UiText(u"button_setfile1_activescript"), this);
    m_current->setObjectName(u"useActiveScript"_qs);
    m_compare = new QPushButton(core::UiText(u"button_docompare"), this);
    m_compare->setObjectName(u"compare"_qs);
    grid->addWidget(new QLabel(core::UiText(u"static_comparefiles_2"), this), 0, 0);
    grid->addWidget(m_base, 0, 1);
    grid->addWidget(m_chooseBase, 0, 2);
    grid->addWidget(new QLabel(core::UiText(u"static_comparefiles_3"), this), 1, 0);
    grid->addWidget(m_revised, 1, 1);
    grid->addWidget(m_chooseRevised, 1, 2);
    grid->addWidget(m_current, 1, 3);
    grid->addWidget(m_compare, 2, 3);
    layout->addLayout(grid);
    auto *box = new QGroupBox(core::UiText(u"static_comparefiles_1"), this);
    auto *boxLayout = new QVBoxLayout(box);
    using Row = tools::BackupRow;
    // Each column gives its heading (title, kind, width and an optional first sort order), its
    // display text and an optional sort value; the size sorts by tools::LeadingInteger of its text
    // rather than by the text.
    m_backups = new RecordModel<Row>(
        {{{core::UiText(u"file_size"), ColumnKind::Number, 120},
          [](const Row &r) { return r.sizeText; },
          [](const Row &r) { return QVariant(tools::LeadingInteger(r.sizeText)); }},
         // The newest backup first at the first click, by date and time.
         {{core::UiText(u"created"), ColumnKind::DateTime, 180, Qt::DescendingOrder},
          [](const Row &r) { return r.timeText; },
          [](const Row &r) {
              // Day-first stamps sorted as text would order by day; parsed, they sort in time
              // order. A text in any other format gives an invalid QDateTime.
              return QVariant(QDateTime::fromString(r.timeText, u"dd.MM.yyyy HH:mm"_qs));
          }},
         {{core::UiText(u"backup"), ColumnKind::Text, 560}, [](const Row &r) { return r.name; }}});
    m_list = new ResultListView(m_backups, box);
    m_list->setObjectName(u"backups"_qs);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    boxLayout->addWidget(m_list);
    layout->addWidget(box, 1);
}

void DialogComparefiles::wire()
{
    const auto choose = [this](QLineEdit *edit) {
        // A cancelled dialog returns an empty path, which leaves the field as it was.
        const QString path = QFileDialog::getOpenFileName(this, core::UiText(u"selectfile"));
        if (!path.isEmpty())
            edit->setText(path);
    };
    connect(m_chooseBase, &QPushButton::clicked, this, [this, choose] { choose(m_base); });
    connect(m_chooseRevised, &QPushButton::clicked, this, [this, choose] { choose(m_revised); });
    connect(m_current, &QPushButton::clicked, this, &DialogComparefiles::useActiveScript);
    connect(m_compare, &QPushButton::clicked, this, [this] { compare(); });
    connect(m_list, &ResultListView::rowActivated, this, &DialogComparefiles::chooseBackup);
}

CompareWindow *DialogComparefiles::lastCompareWindow() const
{
    return m_lastWindow;
}

void DialogComparefiles::useActiveScript()
{
    // Without the service, the field is emptied and no backups are listed.
    const QString script = m_services.activeScriptPath ? m_services.activeScriptPath() : QString();
    m_revised->setText(script);
    // The list is cleared before the early return, so it never keeps the backups of an earlier
    // script.
    m_backups->clear();
    if (script.isEmpty())
        return;
    // Setting value 2 looks for backups in a subfolder; any other value looks beside the script.
    const auto folder = settings().number(core::setting::kBackupDirectory) == 2
                            ? tools::BackupFolder::Subfolder
                            : tools::BackupFolder::Beside;
    m_backups->append(tools::ListBackups(script, folder));
}

void DialogComparefiles::chooseBackup(int row)
{
    // A row with no record leaves the base field unchanged.
    if (const tools::BackupRow *backup = m_backups->record(row))
        m_base->setText(backup->path);
}

DialogComparefiles::CompareResult DialogComparefiles::compare()
{
    const QString first = m_base->text();
    const QString second = m_revised->text();
    // Both paths must be existing regular files; an empty field or a folder fails here.
    if (!QFileInfo(first).isFile() || !QFileInfo(second).isFile()) {
        showMessage(u"File(s) not found!"_qs, u"Problem:"_qs);
        return CompareResult::NotFound;
    }
    const auto command = tools::BuildCompareCommand(
        settings().text(core::setting::kCompareToolParameters), first, second);
    // A program named by a path must be there; a bare name is looked up on the PATH.
    const bool present = command && (!QFileInfo(command->program).isAbsolute() ||
                                     QFileInfo(command->program).isExecutable());
    // A start that fails falls through to the own window as well.
    if (present && startProgram(command->program, command->arguments))
        return CompareResult::ProgramStarted;
    // Both files are read with the same code page for files without a signature.
    const int codePage = ScriptCodePage(settings());
    const CompareSource left = CompareSource::file(first, codePage);
    const CompareSource right = CompareSource::file(second, codePage);
    // The window is kept so that lastCompareWindow() can return it.
    m_lastWindow = ShowCompareToolWindow(settings(), m_registry, left, right);
    return CompareResult::OwnWindow;
}

} // namespace tovix::shell
