#include "shell/tools/DialogSearching.h"

#include "core/UiText.h"
#include "shell/base/ResultListView.h"
#include "shell/tools/ToolWindowHelpers.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(std::shared_ptr<const std::vector<tovix::tools::SearchRow>>)

namespace tovix::shell {
namespace {

QList<ResultColumn> searchColumns()
{
    return {{core::UiText(u"line"), ColumnKind::Number, 70},
            {core::UiText(u"scriptname") + QString(20, u' '), ColumnKind::Text, 300},
            {core::UiText(u"text") + QString(42, u' '), ColumnKind::Text, 400},
            {core::UiText(u"position"), ColumnKind::Number, 70},
            {core::UiText(u"fullpath"), ColumnKind::Text, 70},
            {core::UiText(u"lastmodified"), ColumnKind::Date, 70}};
}

QCheckBox *check(QStringView key, QWidget *parent, const QString &tip = {})
{
    auto *box = new QCheckBox(core::UiText(key), parent);
    box->setToolTip(tip);
    return box;
}

} // namespace

DialogSearching::DialogSearching(ShellSettings &settings, ToolWindows &registry,
                                 ToolWindowServices services)
    : ToolWindow(settings, registry, {u"SearchScripts"_qs, QSize(1000, 700), false, false, false}),
      m_services(std::move(services))
{
    qRegisterMetaType<std::shared_ptr<const std::vector<tools::SearchRow>>>();
    setWindowTitle(core::UiText(u"title_dlg_searching"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_text = new QLineEdit(this);
    m_folder = new QLineEdit(this);
    auto *browse = new QPushButton(u"..."_qs, this);
    auto *useActive = new QPushButton(core::UiText(u"button_selectfile_activescript"), this);
    grid->addWidget(new QLabel(core::UiText(u"static_searching_1"), this), 0, 0);
    grid->addWidget(m_text, 0, 1, 1, 2);
    grid->addWidget(new QLabel(core::UiText(u"static_searching_2"), this), 1, 0);
    grid->addWidget(m_folder, 1, 1);
    grid->addWidget(browse, 1, 2);
    grid->addWidget(useActive, 1, 3);
    layout->addLayout(grid);

    auto *optionsBox = new QGroupBox(core::UiText(u"static_searching_6"), this);
    auto *options = new QGridLayout(optionsBox);
    m_case = check(u"check_case", this, u"Example: \"New York\" and \"new york\""_qs);
    m_word = check(u"check_wholeword", this, u"Example: \"other\" in \"smOTHERing\""_qs);
    m_subfolders =
        check(u"check_subdirs", this, u"Also search in all subdirectories of given path"_qs);
    m_comments = check(u"check_comments", this, u"Commented text is not searched"_qs);
    m_txt = check(u"check_subdirs2", this, u"Search textfiles"_qs);
    m_vbs = check(u"check_subdirs3", this, u"Search visual basic files"_qs);
    m_bak = check(u"check_subdirs4", this, u"Search backupfiles"_qs);
    m_js = check(u"check_subdirs6", this);
    m_vb = check(u"check_subdirs7", this);
    m_all = check(u"check_subdirs5", this);
    m_txt->setChecked(true);
    const QList<QCheckBox *> left{m_case, m_word, m_subfolders, m_comments};
    const QList<QCheckBox *> right{m_txt, m_vbs, m_bak, m_js, m_vb, m_all};
    for (int i = 0; i < left.size(); ++i)
        options->addWidget(left[i], i, 0);
    for (int i = 0; i < right.size(); ++i)
        options->addWidget(right[i], i, 1);
    m_pattern = new QLineEdit(this);
    options->addWidget(new QLabel(core::UiText(u"static_searching_7"), this), 0, 2);
    options->addWidget(m_pattern, 0, 3);
    m_dates = check(u"check_dates", this);
    m_from = new QDateEdit(QDate::currentDate(), this);
    m_until = new QDateEdit(QDate::currentDate(), this);
    m_from->setCalendarPopup(true);
    m_until->setCalendarPopup(true);
    options->addWidget(new QLabel(core::UiText(u"static_searching_3"), this), 1, 2);
    options->addWidget(m_dates, 1, 3);
    options->addWidget(new QLabel(core::UiText(u"static_searching_4"), this), 2, 2);
    options->addWidget(m_from, 2, 3);
    options->addWidget(new QLabel(core::UiText(u"static_searching_5"), this), 3, 2);
    options->addWidget(m_until, 3, 3);
    layout->addWidget(optionsBox);

    auto *buttons = new QHBoxLayout;
    m_search = new QPushButton(core::UiText(u"button_dosearch"), this);
    m_search->setDefault(true);
    m_stop = new QPushButton(core::UiText(u"vardialog_abort"), this);
    m_stop->hide();
    auto *autofit = new QPushButton(core::UiText(u"dialogsearching_autoresize_columns"), this);
    m_status = new QLineEdit(this);
    m_status->setReadOnly(true);
    m_status->hide();
    buttons->addWidget(m_search);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_status, 1);
    buttons->addWidget(autofit);
    layout->addLayout(buttons);
    m_list = new ResultListView(searchColumns(), this);
    layout->addWidget(m_list, 1);

    connect(m_search, &QPushButton::clicked, this, &DialogSearching::startSearch);
    connect(m_text, &QLineEdit::returnPressed, this, &DialogSearching::startSearch);
    connect(m_stop, &QPushButton::clicked, this, &DialogSearching::stopSearch);
    connect(autofit, &QPushButton::clicked, m_list, &ResultListView::autofitColumns);
    connect(useActive, &QPushButton::clicked, this,
            [this] { m_folder->setText(FolderWithSeparator(m_services.activeScriptPath())); });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(
            this, u"Please select the directory to be searched:"_qs, m_folder->text());
        if (!dir.isEmpty())
            m_folder->setText(dir);
    });
    connect(m_list, &ResultListView::rowActivated, this, [this](int row) {
        const tools::SearchRow &r = m_rows[size_t(row)];
        if (m_services.openAt && r.line > 0)
            m_services.openAt(r.fullPath, r.line, r.column, r.length);
    });
    m_run.onResults(this, [this](const std::vector<tools::SearchRow> &rows) {
        QList<QStringList> cells;
        for (const tools::SearchRow &r : rows) {
            m_rows.push_back(r);
            cells.append({r.line > 0 ? QString::number(r.line) : u"Error"_qs, r.fileName, r.text,
                          r.column > 0 ? QString::number(r.column) : QString(), r.fullPath,
                          r.lastModified});
        }
        m_list->results().appendRows(cells);
    });
    connect(&m_run.channel(), &tools::WorkerChannel::progressChanged, this,
            [this](qint64, qint64, const QString &current) { m_status->setText(current); });
    connect(&m_run.channel(), &tools::WorkerChannel::finished, this,
            [this](tools::RunOutcome outcome, const QString &) { onFinished(outcome); });
}

tools::SearchOptions DialogSearching::options()
{
    tools::SearchOptions o(ScriptCodePage(settings()));
    o.text = m_text->text();
    o.folder = m_folder->text();
    o.subfolders = m_subfolders->isChecked();
    o.matchCase = m_case->isChecked();
    o.wholeWord = m_word->isChecked();
    o.skipComments = m_comments->isChecked();
    o.types.clear();
    const std::pair<QCheckBox *, QString> types[] = {{m_txt, u"txt"_qs},
                                                     {m_vbs, u"vbs"_qs},
                                                     {m_bak, u"bak"_qs},
                                                     {m_js, u"js"_qs},
                                                     {m_vb, u"vb"_qs}};
    for (const auto &[box, extension] : types) {
        if (box->isChecked())
            o.types.append(extension);
    }
    o.allFiles = m_all->isChecked();
    o.namePattern = m_pattern->text();
    if (m_dates->isChecked()) {
        o.from = m_from->date();
        o.until = m_until->date();
    }
    o.maxFileBytes = ScriptMaxBytes(settings());
    return o;
}

void DialogSearching::startSearch()
{
    m_run.stop();
    m_list->results().clear();
    m_rows.clear();
    const tools::SearchOptions o = options();
    m_status->show();
    if (const QString problem = tools::ValidateSearch(o); !problem.isEmpty()) {
        m_status->setText(problem);
        return;
    }
    m_stop->show();
    m_status->setText(core::UiText(u"searchingfiles") + u' ' + o.folder);
    auto counts = std::make_shared<tools::SearchCounts>();
    m_counts = counts;
    m_run.start([o, counts](tools::WorkContext<tools::SearchRow> &context) {
        *counts = tools::RunSearch(
            o, [&](tools::SearchRow &&row) { context.add(std::move(row)); },
            [&] { return context.stopRequested(); },
            [&](qint64 n, qint64 total, const QString &path) {
                context.setCurrent(QStringLiteral("%1/%2   %3").arg(n).arg(total).arg(path));
            });
    });
}

void DialogSearching::stopSearch()
{
    m_run.stop();
    m_stop->hide();
}

QString DialogSearching::statusText() const
{
    return m_status->text();
}

void DialogSearching::onFinished(tools::RunOutcome outcome)
{
    m_stop->hide();
    if (outcome == tools::RunOutcome::Stopped) {
        m_status->setText(core::UiText(u"aborted"));
    } else if (m_counts) {
        QString text = tools::SearchSummary(*m_counts, tools::LocalizedSummaryTexts());
        if (m_counts->rowLimitReached)
            text += QStringLiteral(" (stopped at %1 rows)").arg(tools::kMaxRows);
        m_status->setText(text);
    }
    emit searchFinished();
}

} // namespace tovix::shell
