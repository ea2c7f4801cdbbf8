/*
 * Searches the script files below a folder for a text on a ToolRun worker and lists every hit.
 * options reads all controls into a SearchOptions value; startSearch validates it, clears the list
 * and starts RunSearch with a copy of the options and a fresh SearchCounts. Batches of rows reach
 * the GUI thread through onResults and are appended to the model, progress replaces the panel
 * summary, and onFinished writes the final summary and emits searchFinished. A double click on a
 * row opens its script at the hit with the match selected.
 */
#include "shell/tools/DialogSearching.h"

#include "core/UiText.h"
#include "shell/base/FolderRow.h"
#include "shell/base/ResultListView.h"
#include "shell/base/ResultPanel.h"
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

// Builds the result model with one column per field of a row; the list takes ownership of it.
RecordModel<tools::SearchRow> *searchResults()
{
    using Row = tools::SearchRow;
    return new RecordModel<Row>(
        {{{core::UiText(u"line"), ColumnKind::Number, 70},
          [](const Row &r) { return r.line > 0 ? QString::number(r.line) : u"Error"_qs; },
          [](const Row &r) { return QVariant(qint64(r.line)); }},
         {{core::UiText(u"scriptname") + QString(20, u' '), ColumnKind::Text, 300},
          [](const Row &r) { return r.fileName; }},
         {{core::UiText(u"text") + QString(42, u' '), ColumnKind::Text, 400},
          [](const Row &r) { return r.text; }},
         {{core::UiText(u"position"), ColumnKind::Number, 70},
          [](const Row &r) { return r.column > 0 ? QString::number(r.column) : QString(); },
          [](const Row &r) { return QVariant(qint64(r.column)); }},
         {{core::UiText(u"fullpath"), ColumnKind::Text, 70},
          [](const Row &r) { return r.fullPath; }},
         {{core::UiText(u"lastmodified"), ColumnKind::DateTime, 70},
          [](const Row &r) { return r.lastModified; }}});
}

// Creates a checkbox with the localized text for key, a fixed object name by which it can be
// found, and an optional tooltip.
QCheckBox *check(QStringView key, const char *name, QWidget *parent, const QString &tip = {})
{
    auto *box = new QCheckBox(core::UiText(key), parent);
    box->setObjectName(QString::fromLatin1(name));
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
    buildWidgets();
    wire();
}

void DialogSearching::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_text = new QLineEdit(this);
    m_text->setObjectName(u"findWhat"_qs);
    m_folder = new FolderRow({u"..."_qs, core::UiText(u"button_selectfile_activescript"),
                              u"Please select the directory to be searched:"_qs},
                             m_services.activeScriptPath, this);
    grid->addWidget(new QLabel(core::UiText(u"static_searching_1"), this), 0, 0);
    grid->addWidget(m_text, 0, 1);
    grid->addWidget(new QLabel(core::UiText(u"static_searching_2"), this), 1, 0);
    grid->addWidget(m_folder, 1, 1);
    layout->addLayout(grid);

    auto *optionsBox = new QGroupBox(core::UiText(u"static_searching_6"), this);
    auto *options = new QGridLayout(optionsBox);
    m_case = check(u"check_case", "matchCase", this, u"Example: \"New York\" and \"new york\""_qs);
    m_word =
        check(u"check_wholeword", "wholeWord", this, u"Example: \"other\" in \"smOTHERing\""_qs);
    m_subfolders = check(u"check_subdirs", "subfolders", this,
                         u"Also search in all subdirectories of given path"_qs);
    m_comments =
        check(u"check_comments", "skipComments", this, u"Commented text is not searched"_qs);
    // The boxes of the known types (core::setting_default::kSearchFileTypes), in that order;
    // the type a search takes by default starts checked.
    const std::tuple<const char16_t *, const char *, QString> types[] = {
        {u"check_subdirs2", "typeTxt", u"Search textfiles"_qs},
        {u"check_subdirs3", "typeVbs", u"Search visual basic files"_qs},
        {u"check_subdirs4", "typeBak", u"Search backupfiles"_qs},
        {u"check_subdirs6", "typeJs", QString()},
        {u"check_subdirs7", "typeVb", QString()}};
    // Fails the build if the table of boxes and the list of known types differ in length, because
    // both are indexed with the same i.
    static_assert(std::size(types) == std::size(core::setting_default::kSearchFileTypes));
    for (size_t i = 0; i < m_types.size(); ++i) {
        const auto &[key, name, tip] = types[i];
        m_types[i] = check(key, name, this, tip);
        // Only the box whose type equals the default search type starts checked; every other type
        // starts unchecked.
        m_types[i]->setChecked(core::setting_default::kSearchFileTypes[i] ==
                               core::setting_default::kSearchFileType);
    }
    m_all = check(u"check_subdirs5", "allFiles", this);
    // The general options fill column 0; the type boxes followed by "all files" fill column 1, one
    // per row.
    const QList<QCheckBox *> left{m_case, m_word, m_subfolders, m_comments};
    QList<QCheckBox *> right(m_types.begin(), m_types.end());
    right.append(m_all);
    for (int i = 0; i < left.size(); ++i)
        options->addWidget(left[i], i, 0);
    for (int i = 0; i < right.size(); ++i)
        options->addWidget(right[i], i, 1);
    m_pattern = new QLineEdit(this);
    m_pattern->setObjectName(u"namePattern"_qs);
    options->addWidget(new QLabel(core::UiText(u"static_searching_7"), this), 0, 2);
    options->addWidget(m_pattern, 0, 3);
    m_dates = check(u"check_dates", "betweenDates", this);
    // Both dates start at today; they only take part in the search when the between-dates box is
    // checked.
    m_from = new QDateEdit(QDate::currentDate(), this);
    m_from->setObjectName(u"fromDate"_qs);
    m_until = new QDateEdit(QDate::currentDate(), this);
    m_until->setObjectName(u"untilDate"_qs);
    m_from->setCalendarPopup(true);
    m_until->setCalendarPopup(true);
    options->addWidget(new QLabel(core::UiText(u"static_searching_3"), this), 1, 2);
    options->addWidget(m_dates, 1, 3);
    options->addWidget(new QLabel(core::UiText(u"static_searching_4"), this), 2, 2);
    options->addWidget(m_from, 2, 3);
    options->addWidget(new QLabel(core::UiText(u"static_searching_5"), this), 3, 2);
    options->addWidget(m_until, 3, 3);
    layout->addWidget(optionsBox);

    m_results = searchResults();
    m_panel = new ResultPanel(m_results, core::UiText(u"vardialog_abort"),
                              core::UiText(u"dialogsearching_autoresize_columns"), this);
    m_search = new QPushButton(core::UiText(u"button_dosearch"), this);
    m_search->setObjectName(u"search"_qs);
    // As the default button, Search also answers Enter elsewhere in the window; the find field is
    // connected to returnPressed as well.
    m_search->setDefault(true);
    m_panel->addLeading(m_search);
    m_list = m_panel->list();
    layout->addWidget(m_panel, 1);
}

void DialogSearching::wire()
{
    connect(m_search, &QPushButton::clicked, this, &DialogSearching::startSearch);
    connect(m_text, &QLineEdit::returnPressed, this, &DialogSearching::startSearch);
    connect(m_panel, &ResultPanel::stopClicked, this, &DialogSearching::stopSearch);
    connect(m_list, &ResultListView::rowActivated, this, [this](int row) {
        const tools::SearchRow *r = m_results->record(row);
        // Rows whose line is 0 or below are error rows with no position, so a double click on them
        // opens nothing.
        if (r && m_services.openAt && r->line > 0)
            m_services.openAt(r->fullPath, r->line, r->column, r->length);
    });
    m_run.onResults(this,
                    [this](const std::vector<tools::SearchRow> &rows) { m_results->append(rows); });
    connect(&m_run.channel(), &tools::WorkerChannel::progressChanged, this,
            [this](qint64, qint64, const QString &current) { m_panel->setSummary(current); });
    connect(&m_run.channel(), &tools::WorkerChannel::finished, this,
            [this](tools::RunOutcome outcome, const QString &) { onFinished(outcome); });
}

QLineEdit *DialogSearching::folder() const
{
    return m_folder->field();
}

tools::SearchOptions DialogSearching::options()
{
    tools::SearchOptions o(ScriptCodePage(settings()));
    o.text = m_text->text();
    o.folder = m_folder->folder();
    o.subfolders = m_subfolders->isChecked();
    o.matchCase = m_case->isChecked();
    o.wholeWord = m_word->isChecked();
    o.skipComments = m_comments->isChecked();
    // The types are rebuilt from the boxes in table order; for example, with the first and third
    // boxes checked the list holds exactly those two type strings.
    o.types.clear();
    for (size_t i = 0; i < m_types.size(); ++i) {
        if (m_types[i]->isChecked())
            o.types.append(QStringView(core::setting_default::kSearchFileTypes[i]).toString());
    }
    o.allFiles = m_all->isChecked();
    o.namePattern = m_pattern->text();
    // With the date box unchecked, from and until keep the defaults of SearchOptions, so no date
    // range is applied.
    if (m_dates->isChecked()) {
        o.from = m_from->date();
        o.until = m_until->date();
    }
    o.maxFileBytes = ScriptMaxBytes(settings());
    return o;
}

void DialogSearching::startSearch()
{
    // A search still running is cancelled and the old rows are removed before the new options are
    // read.
    m_run.cancel();
    m_results->clear();
    const tools::SearchOptions o = options();
    // An invalid option set only puts the problem text into the summary: the panel never enters
    // the running state and no worker starts, and the list stays empty.
    if (const QString problem = tools::ValidateSearch(o); !problem.isEmpty()) {
        m_panel->setSummary(problem);
        return;
    }
    m_panel->setRunning(true);
    m_panel->setSummary(core::UiText(u"searchingfiles") + u' ' + o.folder);
    // Fresh counts per run, shared with the worker lambda, so a later search that replaces
    // m_counts does not free the object an earlier run still writes.
    auto counts = std::make_shared<tools::SearchCounts>();
    m_counts = counts;
    // The options are copied into the lambda, so the worker never touches the controls.
    m_run.start([o, counts](tools::WorkContext<tools::SearchRow> &context) {
        *counts = tools::RunSearch(
            o, [&](tools::SearchRow &&row) { context.add(std::move(row)); },
            [&] { return context.stopRequested(); },
            [&](qint64 n, qint64 total, const QString &path) {
                // The progress text has the form "n/total   path", for example "3/40
                // C:\s\a.vbs".
                context.setCurrent(QStringLiteral("%1/%2   %3").arg(n).arg(total).arg(path));
            });
    });
}

void DialogSearching::stopSearch()
{
    m_run.stop(); // the rows found so far stay
    m_panel->setRunning(false);
}

QString DialogSearching::statusText() const
{
    return m_panel->summary();
}

void DialogSearching::onFinished(tools::RunOutcome outcome)
{
    m_panel->setRunning(false);
    // A stopped run only shows the localized "aborted" text. A completed run shows the summary
    // built from the counts.
    if (outcome == tools::RunOutcome::Stopped) {
        m_panel->setSummary(core::UiText(u"aborted"));
    } else if (m_counts) {
        QString text = tools::SearchSummary(*m_counts, tools::LocalizedSummaryTexts());
        // When the row limit was hit, the summary adds the limit, for example " (stopped at 5000
        // rows)" if kMaxRows is 5000.
        if (m_counts->rowLimitReached)
            text += QStringLiteral(" (stopped at %1 rows)").arg(tools::kMaxRows);
        m_panel->setSummary(text);
    }
    // Emitted after every finished run, whether it stopped or completed.
    emit searchFinished();
}

} // namespace tovix::shell
