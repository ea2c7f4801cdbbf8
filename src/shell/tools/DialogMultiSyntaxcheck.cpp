/*
 * Runs the syntax check over every script file below a chosen folder on a ToolRun worker and lists
 * the errors it reports. start builds FolderCheckOptions from the controls and settings, gives the
 * worker a fresh FolderCheckCounts, and RunFolderCheck passes each row to context.add; onResults
 * appends every batch to the list model on the GUI thread. Progress text goes to the panel
 * summary. When the run finishes, the summary becomes "(aborted)" or the count summary and
 * checkFinished is emitted. Stop, close and the destructor all end the worker; close and the
 * destructor also wait up to five seconds for it.
 */
#include "shell/tools/DialogMultiSyntaxcheck.h"

#include "core/UiText.h"
#include "shell/base/FolderRow.h"
#include "shell/base/ResultListView.h"
#include "shell/base/ResultPanel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <thread>

// Lets the shared batch vector travel through queued signals; the constructor registers it at run
// time as well.
Q_DECLARE_METATYPE(std::shared_ptr<const std::vector<tovix::tools::FolderCheckRow>>)

namespace tovix::shell {
namespace {

// Builds the error list model, which takes one column per field of a row; the list takes ownership
// of the returned model.
RecordModel<tools::FolderCheckRow> *checkResults()
{
    using Row = tools::FolderCheckRow;
    return new RecordModel<Row>(
        {{{core::UiText(u"syntaxdialogcol1"), ColumnKind::Number, 130},
          [](const Row &r) { return r.line > 0 ? QString::number(r.line) : u"Error"_qs; },
          [](const Row &r) { return QVariant(qint64(r.line)); }},
         {{core::UiText(u"syntaxdialogcol2"), ColumnKind::Text, 150},
          [](const Row &r) { return r.message; }},
         {{core::UiText(u"multisyntax_col_info"), ColumnKind::Text, 250},
          [](const Row &r) { return r.detail; }},
         {{core::UiText(u"multisyntax_col_script"), ColumnKind::Text, 200},
          [](const Row &r) { return r.fileName; }},
         {{core::UiText(u"filename"), ColumnKind::Unsorted, 0},
          [](const Row &r) { return r.fullPath; }}});
}

} // namespace

DialogMultiSyntaxcheck::DialogMultiSyntaxcheck(ShellSettings &settings, ToolWindows &registry,
                                               ToolWindowServices services)
    : ToolWindow(settings, registry, {u"MultiSyntaxCheck"_qs, QSize(740, 400), false, true, true}),
      m_services(std::move(services))
{
    qRegisterMetaType<std::shared_ptr<const std::vector<tools::FolderCheckRow>>>();
    setWindowTitle(core::UiText(u"title_dlg_multi_syntax_check"));
    buildWidgets();
    wire();
}

void DialogMultiSyntaxcheck::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(core::UiText(u"static_multisyntaxcheck_1"), this));
    auto *pathBox = new QGroupBox(core::UiText(u"static_multisyntaxcheck_2"), this);
    auto *path = new QHBoxLayout(pathBox);
    m_folder = new FolderRow({core::UiText(u"button_multisyntax_selectfile"),
                              core::UiText(u"button_multisyntax_selectfile_activescript"),
                              u"Please select the directory to check:"_qs},
                             m_services.activeScriptPath, this);
    path->addWidget(m_folder);
    layout->addWidget(pathBox);
    m_rows = checkResults();
    m_panel = new ResultPanel(m_rows, core::UiText(u"button_multisyntax_abort"),
                              core::UiText(u"autoresize_columns"), this);
    m_subfolders = new QCheckBox(core::UiText(u"check_subdirs"), this);
    m_subfolders->setObjectName(u"subfolders"_qs);
    m_go = new QPushButton(core::UiText(u"button_multisyntax_go"), this);
    m_go->setObjectName(u"go"_qs);
    m_panel->addLeading(m_subfolders);
    m_panel->addLeading(m_go);
    m_list = m_panel->list();
    layout->addWidget(m_panel, 1);
}

void DialogMultiSyntaxcheck::wire()
{
    connect(m_go, &QPushButton::clicked, this, &DialogMultiSyntaxcheck::start);
    connect(m_panel, &ResultPanel::stopClicked, this, &DialogMultiSyntaxcheck::stop);
    connect(m_list, &ResultListView::rowActivated, this, [this](int index) {
        const tools::FolderCheckRow *r = m_rows->record(index);
        if (r && m_services.openAt)
            m_services.openAt(r->fullPath, r->line, 1, 0);
    });
    // Batches reach the GUI thread here, so m_rows is only changed on this thread.
    m_run.onResults(
        this, [this](const std::vector<tools::FolderCheckRow> &rows) { m_rows->append(rows); });
    connect(&m_run.channel(), &tools::WorkerChannel::progressChanged, this,
            [this](qint64, qint64, const QString &current) { m_panel->setSummary(current); });
    connect(&m_run.channel(), &tools::WorkerChannel::finished, this,
            [this](tools::RunOutcome outcome, const QString &) {
                m_panel->setRunning(false);
                // Either signal of a stop counts: the worker's outcome, or the stopped flag in the
                // counts that RunFolderCheck returned into the shared object.
                if (outcome == tools::RunOutcome::Stopped || (m_counts && m_counts->stopped))
                    m_panel->setSummary(u"(aborted)"_qs);
                else if (m_counts)
                    m_panel->setSummary(tools::FolderCheckSummary(*m_counts));
                emit checkFinished();
            });
}

QLineEdit *DialogMultiSyntaxcheck::folder() const
{
    return m_folder->field();
}

DialogMultiSyntaxcheck::~DialogMultiSyntaxcheck()
{
    // A running check is cancelled before the members it reports to are destroyed, with at most a
    // five-second wait.
    m_run.cancel();
    m_run.wait(std::chrono::seconds(5));
}

void DialogMultiSyntaxcheck::start()
{
    // A check still running is cancelled before the list is cleared and a new run starts.
    m_run.cancel();
    m_rows->clear();
    m_panel->setRunning(true);
    tools::FolderCheckOptions o(ScriptCodePage(settings()));
    o.folder = m_folder->folder();
    o.recursive = m_subfolders->isChecked();
    o.maxFileBytes = ScriptMaxBytes(settings());
    // At least two threads; when hardware_concurrency reports 0 (unknown) or 1 this gives 2, and
    // on an eight-thread machine it gives 8.
    o.threads = int(std::max(2u, std::thread::hardware_concurrency()));
    m_panel->setSummary(u"Searching for files in "_qs + o.folder);
    auto counts = std::make_shared<tools::FolderCheckCounts>();
    // Each run gets its own counts object; the worker lambda keeps a shared_ptr to it, so it stays
    // alive even when a later start replaces m_counts.
    m_counts = counts;
    m_run.start([o, counts](tools::WorkContext<tools::FolderCheckRow> &context) {
        // The stop test also runs on the checking threads, which only read the flag that
        // this thread (the only one that may use the context) copies.
        std::atomic_bool stopSeen{false};
        // The worker thread's id, used so that only this thread asks the context whether a stop
        // was requested.
        const std::thread::id owner = std::this_thread::get_id();
        *counts = tools::RunFolderCheck(
            o, [&](tools::FolderCheckRow &&row) { context.add(std::move(row)); },
            [&] {
                // The checking threads only read the latched flag. Once it is set it stays set, so
                // every thread sees the stop from then on.
                if (std::this_thread::get_id() == owner && context.stopRequested())
                    stopSeen = true;
                return stopSeen.load();
            },
            [&](qint64 n, qint64 total, const QString &path) {
                // The progress callback latches a stop request as well, so a stop seen while
                // reporting progress ends the work at the next stop test.
                if (context.stopRequested())
                    stopSeen = true;
                context.setCurrent(QStringLiteral("%1/%2   %3").arg(n).arg(total).arg(path));
            });
    });
}

void DialogMultiSyntaxcheck::stop()
{
    m_run.stop(); // the errors found so far stay
    m_panel->setRunning(false);
}

QString DialogMultiSyntaxcheck::statusText() const
{
    return m_panel->summary();
}

void DialogMultiSyntaxcheck::closeEvent(QCloseEvent *event)
{
    m_run.cancel();
    // Same cancel-and-wait as the destructor, so no worker keeps running after the window has been
    // closed.
    m_run.wait(std::chrono::seconds(5));
    ToolWindow::closeEvent(event);
}

} // namespace tovix::shell
