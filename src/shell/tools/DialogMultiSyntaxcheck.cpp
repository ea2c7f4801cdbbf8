#include "shell/tools/DialogMultiSyntaxcheck.h"

#include "core/UiText.h"
#include "shell/base/ResultListView.h"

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

Q_DECLARE_METATYPE(std::shared_ptr<const std::vector<tovix::tools::FolderCheckRow>>)

namespace tovix::shell {
namespace {

QList<ResultColumn> checkColumns()
{
    return {{core::UiText(u"syntaxdialogcol1"), ColumnKind::Number, 130},
            {core::UiText(u"syntaxdialogcol2"), ColumnKind::Text, 150},
            {core::UiText(u"multisyntax_col_info"), ColumnKind::Text, 250},
            {core::UiText(u"multisyntax_col_script"), ColumnKind::Text, 200},
            {core::UiText(u"filename"), ColumnKind::Unsorted, 0}};
}

} // namespace

DialogMultiSyntaxcheck::DialogMultiSyntaxcheck(ShellSettings &settings, ToolWindows &registry,
                                               ToolWindowServices services)
    : ToolWindow(settings, registry, {u"MultiSyntaxCheck"_qs, QSize(740, 400), false, true, true}),
      m_services(std::move(services))
{
    qRegisterMetaType<std::shared_ptr<const std::vector<tools::FolderCheckRow>>>();
    setWindowTitle(core::UiText(u"title_dlg_multi_syntax_check"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(core::UiText(u"static_multisyntaxcheck_1"), this));
    auto *pathBox = new QGroupBox(core::UiText(u"static_multisyntaxcheck_2"), this);
    auto *path = new QHBoxLayout(pathBox);
    m_folder = new QLineEdit(this);
    auto *browse = new QPushButton(core::UiText(u"button_multisyntax_selectfile"), this);
    auto *useActive =
        new QPushButton(core::UiText(u"button_multisyntax_selectfile_activescript"), this);
    path->addWidget(m_folder, 1);
    path->addWidget(browse);
    path->addWidget(useActive);
    layout->addWidget(pathBox);
    auto *row = new QHBoxLayout;
    m_subfolders = new QCheckBox(core::UiText(u"check_subdirs"), this);
    m_go = new QPushButton(core::UiText(u"button_multisyntax_go"), this);
    m_stop = new QPushButton(core::UiText(u"button_multisyntax_abort"), this);
    m_stop->hide();
    m_status = new QLineEdit(this);
    m_status->setReadOnly(true);
    m_status->hide();
    auto *autofit = new QPushButton(core::UiText(u"autoresize_columns"), this);
    row->addWidget(m_subfolders);
    row->addWidget(m_go);
    row->addWidget(m_stop);
    row->addWidget(m_status, 1);
    row->addWidget(autofit);
    layout->addLayout(row);
    m_list = new ResultListView(checkColumns(), this);
    layout->addWidget(m_list, 1);

    connect(m_go, &QPushButton::clicked, this, &DialogMultiSyntaxcheck::start);
    connect(m_stop, &QPushButton::clicked, this, &DialogMultiSyntaxcheck::stop);
    connect(autofit, &QPushButton::clicked, m_list, &ResultListView::autofitColumns);
    connect(useActive, &QPushButton::clicked, this,
            [this] { m_folder->setText(FolderWithSeparator(m_services.activeScriptPath())); });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(
            this, u"Please select the directory to check:"_qs, m_folder->text());
        if (!dir.isEmpty())
            m_folder->setText(dir);
    });
    connect(m_list, &ResultListView::rowActivated, this, [this](int index) {
        const tools::FolderCheckRow &r = m_rows[size_t(index)];
        if (m_services.openAt)
            m_services.openAt(r.fullPath, r.line, 1, 0);
    });
    m_run.onResults(this, [this](const std::vector<tools::FolderCheckRow> &rows) {
        QList<QStringList> cells;
        for (const tools::FolderCheckRow &r : rows) {
            m_rows.push_back(r);
            cells.append({r.line > 0 ? QString::number(r.line) : u"Error"_qs, r.message, r.detail,
                          r.fileName, r.fullPath});
        }
        m_list->results().appendRows(cells);
    });
    connect(&m_run.channel(), &tools::WorkerChannel::progressChanged, this,
            [this](qint64, qint64, const QString &current) { m_status->setText(current); });
    connect(&m_run.channel(), &tools::WorkerChannel::finished, this,
            [this](tools::RunOutcome outcome, const QString &) {
                m_stop->hide();
                if (outcome == tools::RunOutcome::Stopped || (m_counts && m_counts->stopped))
                    m_status->setText(u"(aborted)"_qs);
                else if (m_counts)
                    m_status->setText(tools::FolderCheckSummary(*m_counts));
                emit checkFinished();
            });
}

DialogMultiSyntaxcheck::~DialogMultiSyntaxcheck()
{
    m_run.stop();
    m_run.wait(std::chrono::seconds(5));
}

void DialogMultiSyntaxcheck::start()
{
    m_run.stop();
    m_list->results().clear();
    m_rows.clear();
    m_stop->show();
    m_status->show();
    tools::FolderCheckOptions o(ScriptCodePage(settings()));
    o.folder = m_folder->text();
    o.recursive = m_subfolders->isChecked();
    o.maxFileBytes = ScriptMaxBytes(settings());
    o.threads = int(std::max(2u, std::thread::hardware_concurrency()));
    m_status->setText(u"Searching for files in "_qs + o.folder);
    auto counts = std::make_shared<tools::FolderCheckCounts>();
    m_counts = counts;
    m_run.start([o, counts](tools::WorkContext<tools::FolderCheckRow> &context) {
        // The stop test also runs on the checking threads, which only read the flag that
        // this thread (the only one that may use the context) copies.
        std::atomic_bool stopSeen{false};
        const std::thread::id owner = std::this_thread::get_id();
        *counts = tools::RunFolderCheck(
            o, [&](tools::FolderCheckRow &&row) { context.add(std::move(row)); },
            [&] {
                if (std::this_thread::get_id() == owner && context.stopRequested())
                    stopSeen = true;
                return stopSeen.load();
            },
            [&](qint64 n, qint64 total, const QString &path) {
                if (context.stopRequested())
                    stopSeen = true;
                context.setCurrent(QStringLiteral("%1/%2   %3").arg(n).arg(total).arg(path));
            });
    });
}

void DialogMultiSyntaxcheck::stop()
{
    m_run.stop();
    m_stop->hide();
}

QString DialogMultiSyntaxcheck::statusText() const
{
    return m_status->text();
}

void DialogMultiSyntaxcheck::closeEvent(QCloseEvent *event)
{
    m_run.stop();
    m_run.wait(std::chrono::seconds(5));
    ToolWindow::closeEvent(event);
}

} // namespace tovix::shell
