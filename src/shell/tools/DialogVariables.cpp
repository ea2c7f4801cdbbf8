/*
 * Builds the used variables window and runs its scans. The constructor lays out the folder's
 * script tree, the two record lists and the progress widgets, then wires the buttons to
 * scanActive, showSelectedOnly, scanAll and abort. Each scan cancels the one running on m_run and
 * starts a worker that posts VariableScanBatch items, which onBatch routes to the upper list, the
 * lower list or m_kept. When a scan that asked for matching completes, showSelectedOnly matches
 * the upper list's variable names against m_kept to fill the lower list.
 */
#include "shell/tools/DialogVariables.h"

#include "core/UiText.h"
#include "shell/base/ResultListView.h"
#include "tools/ScriptReading.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Declares the shared batch vector type as a Qt metatype; the constructor also registers it at
// runtime with qRegisterMetaType.
Q_DECLARE_METATYPE(std::shared_ptr<const std::vector<tovix::shell::VariableScanBatch>>)

namespace tovix::shell {
namespace {

using Kind = VariableRow::Kind;

// The columns of the upper list; the lower one adds the script's name.
QList<RecordColumn<VariableRow>> variableColumns(bool lower)
{
    using Row = VariableRow;
    // Column order matters: exportCsv writes columns 0 to 2 of the upper list and 0 to 3 of the
    // lower one, so the file name column must stay last; the lower list's columns are narrower to
    // leave room for it.
    QList<RecordColumn<Row>> columns{
        {{core::UiText(u"nameofvariable"), ColumnKind::Text, lower ? 150 : 200},
         [](const Row &r) {
             // An Error row reads "Error" here and its reason in the value column; a Note row
             // shows its text here.
             return r.kind == Kind::Usage ? r.usage.name
                                          : (r.kind == Kind::Error ? u"Error"_qs : r.text);
         }},
        {{core::UiText(u"value"), ColumnKind::Text, lower ? 195 : 290},
         [](const Row &r) {
             return r.kind == Kind::Usage ? r.usage.value
                                          : (r.kind == Kind::Error ? r.text : QString());
         }},
        {{core::UiText(u"line"), ColumnKind::Number, 50},
         [](const Row &r) {
             // Non-usage rows show no line, and the third function gives them the number 0.
             return r.kind == Kind::Usage ? QString::number(r.usage.line) : QString();
         },
         [](const Row &r) { return QVariant(qint64(r.kind == Kind::Usage ? r.usage.line : 0)); }}};
    // Notes have an empty fileName, so their file name cell stays blank.
    if (lower)
        columns.append({{core::UiText(u"filename"), ColumnKind::Text, 150}, [](const Row &r) {
                            return r.kind == Kind::Usage ? r.usage.fileName : r.fileName;
                        }});
    return columns;
}

// A usage row leaves text and fileName empty.
VariableRow usageRow(const tools::VariableUsage &usage)
{
    return {Kind::Usage, usage, {}, {}};
}

} // namespace

DialogVariables::DialogVariables(ShellSettings &settings, ToolWindows &registry,
                                 ToolWindowServices services, const QString &scriptPath)
    : ToolWindow(settings, registry, {u"UsedVariables"_qs, QSize(1150, 780), false, false, true}),
      m_services(std::move(services)), m_folder(FolderWithSeparator(scriptPath)),
      m_script(scriptPath)
{
    qRegisterMetaType<std::shared_ptr<const std::vector<VariableScanBatch>>>();
    setWindowTitle(core::UiText(u"usedvarsinpath") + u' ' + m_folder);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    auto *root = new QTreeWidgetItem(m_tree, {core::UiText(u"scriptsindir")});
    // One root holds each script's file name; activateSelected ignores the root because it has no
    // parent.
    for (const QString &path : tools::FolderScripts(m_folder))
        new QTreeWidgetItem(root, {QFileInfo(path).fileName()});
    root->setExpanded(true);
    auto *activate = new QPushButton(core::UiText(u"vardialog_abort2"), this);
    left->addWidget(new QLabel(core::UiText(u"static_variables_4"), this));
    left->addWidget(m_tree, 1);
    left->addWidget(activate);
    auto *legend = new QGroupBox(core::UiText(u"static_variables_7"), this);
    auto *legendGrid = new QGridLayout(legend);
    const std::pair<QStringView, tools::VariableKind> legendRows[] = {
        {u"static_variables_12", tools::VariableKind::TRead},
        {u"static_variables_13", tools::VariableKind::TWrite},
        {u"static_variables_14", tools::VariableKind::VRead},
        {u"static_variables_15", tools::VariableKind::VWrite}};
    // The image index is the kind's int value, the same index setRowIcon uses, so the legend
    // matches the rows' images.
    for (const auto &[key, kind] : legendRows)
        AddLegendRow(legendGrid, ToolImage(ToolImageList::Variables, int(kind)), core::UiText(key));
    legendGrid->setColumnStretch(1, 1);
    left->addWidget(legend);
    layout->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *fields = new QGridLayout;
    m_pathField = new QLineEdit(m_folder, this);
    m_fileField = new QLineEdit(QFileInfo(scriptPath).fileName(), this);
    m_pathField->setReadOnly(true);
    m_fileField->setReadOnly(true);
    fields->addWidget(new QLabel(core::UiText(u"static_variables_2"), this), 0, 0);
    fields->addWidget(m_pathField, 0, 1);
    fields->addWidget(new QLabel(core::UiText(u"static_variables_3"), this), 1, 0);
    fields->addWidget(m_fileField, 1, 1);
    // The window's internal field and its label are there but never shown.
    auto *internalLabel = new QLabel(core::UiText(u"static_variables_1"), this);
    internalLabel->setObjectName(u"internalLabel"_qs);
    auto *internalField = new QLineEdit(this);
    internalField->setObjectName(u"internalField"_qs);
    internalField->setReadOnly(true);
    fields->addWidget(internalLabel, 2, 0);
    fields->addWidget(internalField, 2, 1);
    internalLabel->hide();
    internalField->hide();
    right->addLayout(fields);
    right->addWidget(new QLabel(core::UiText(u"static_variables_5"), this));
    m_upperRows = new RecordModel<VariableRow>(variableColumns(false));
    // Each usage shows its kind's image; the other rows show image 0.
    m_upperRows->setRowIcon([](const VariableRow &r) {
        return ToolImage(ToolImageList::Variables, r.kind == Kind::Usage ? int(r.usage.kind) : 0);
    });
    m_upper = new ResultListView(m_upperRows, this);
    m_upper->setObjectName(u"usagesOfScript"_qs);
    m_upper->setSelectionMode(QAbstractItemView::ExtendedSelection);
    right->addWidget(m_upper, 1);
    auto *upperButtons = new QHBoxLayout;
    auto *searchAbove = new QPushButton(core::UiText(u"button_all2"), this);
    auto *reload = new QPushButton(core::UiText(u"variables_reload"), this);
    auto *all = new QPushButton(core::UiText(u"button_all"), this);
    auto *abortButton = new QPushButton(core::UiText(u"vardialog_abort"), this);
    auto *exportUpper = new QPushButton(core::UiText(u"button1_variables"), this);
    for (QPushButton *b : {searchAbove, reload, all, abortButton, exportUpper})
        upperButtons->addWidget(b);
    // "Search all variables of all scripts" never descends into subfolders: its switch is
    // hidden and stays off.
    auto *subfolders = new QCheckBox(core::UiText(u"check1"), this);
    subfolders->setObjectName(u"allSubfolders"_qs);
    upperButtons->addWidget(subfolders);
    subfolders->hide();
    right->addLayout(upperButtons);
    m_progress = new QProgressBar(this);
    m_progressAll = new QProgressBar(this);
    m_current = new QLineEdit(this);
    m_current->setReadOnly(true);
    // Hides both bars and the current file field until a scan starts; it must run after all three
    // widgets exist because it touches each of them.
    showProgress(nullptr);
    right->addWidget(m_progress);
    right->addWidget(m_current);
    right->addWidget(new QLabel(core::UiText(u"static_variables_6"), this));
    m_lowerRows = new RecordModel<VariableRow>(variableColumns(true));
    m_lower = new ResultListView(m_lowerRows, this);
    m_lower->setObjectName(u"usagesInFolder"_qs);
    m_lower->setSelectionMode(QAbstractItemView::ExtendedSelection);
    right->addWidget(m_lower, 1);
    auto *exportLower = new QPushButton(core::UiText(u"button2"), this);
    right->addWidget(m_progressAll);
    right->addWidget(exportLower);
    layout->addLayout(right, 1);

    // Switching the script rescans only the upper list; scanActive(false) leaves m_kept from the
    // last folder scan, so a later showSelectedOnly still matches against it.
    const auto activateSelected = [this] {
        QTreeWidgetItem *item = m_tree->currentItem();
        if (!item || !item->parent())
            return;
        m_script = m_folder + item->text(0);
        m_fileField->setText(item->text(0));
        scanActive(false);
    };
    connect(activate, &QPushButton::clicked, this, activateSelected);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, activateSelected);
    connect(searchAbove, &QPushButton::clicked, this, [this] { scanActive(true); });
    connect(reload, &QPushButton::clicked, this, &DialogVariables::showSelectedOnly);
    connect(all, &QPushButton::clicked, this, &DialogVariables::scanAll);
    connect(abortButton, &QPushButton::clicked, this, &DialogVariables::abort);
    connect(m_upper, &ResultListView::rowActivated, this, [this](int row) {
        const VariableRow *r = m_upperRows->record(row);
        // Every upper row belongs to m_script, so only the line is taken from the row; Error and
        // Note rows open nothing.
        if (r && r->kind == Kind::Usage && m_services.openAt)
            m_services.openAt(m_script, r->usage.line, 1, 0);
    });
    // Every selected usage opens, up to the first row that is none.
    connect(m_lower, &ResultListView::rowActivated, this, [this](int) {
        for (int row : m_lower->selectedSourceRows()) {
            const VariableRow *r = m_lowerRows->record(row);
            if (!r || r->kind != Kind::Usage || r->usage.fileName.isEmpty())
                break;
            if (m_services.openAt)
                m_services.openAt(m_folder + r->usage.fileName, r->usage.line, 1, 0);
        }
    });
    // upperList is copied into the lambda capture by name because C++17 lambdas cannot capture a
    // structured binding directly.
    for (auto [button, upperList] : {std::pair{exportUpper, true}, {exportLower, false}}) {
        connect(button, &QPushButton::clicked, this, [this, upperList = upperList] {
            const QString path =
                QFileDialog::getSaveFileName(this, core::UiText(u"choosefile"), {}, u" (*.csv)"_qs);
            // A cancelled file dialog gives an empty path and nothing is written.
            if (path.isEmpty())
                return;
            if (const QString error = exportCsv(upperList, path); !error.isEmpty())
                QMessageBox::warning(this, u"Problem:"_qs, error);
        });
    }
    m_run.onResults(this, [this](const std::vector<VariableScanBatch> &b) { onBatch(b); });
    connect(&m_run.channel(), &tools::WorkerChannel::progressChanged, this,
            [this](qint64 done, qint64 total, const QString &current) {
                for (QProgressBar *bar : {m_progress, m_progressAll}) {
                    // The range is kept at least 1 so that a total of 0 does not set the range 0
                    // to 0, which QProgressBar shows as a busy indicator.
                    bar->setRange(0, int(std::max<qint64>(total, 1)));
                    bar->setValue(int(done));
                }
                m_current->setText(current);
            });
    connect(&m_run.channel(), &tools::WorkerChannel::finished, this,
            [this](tools::RunOutcome outcome, const QString &) {
                showProgress(nullptr);
                // Every outcome hides the progress display, but only a completed scan that asked
                // for matching runs showSelectedOnly; a stopped scan leaves the flag set until the
                // next scanActive or scanAll sets it again.
                if (outcome == tools::RunOutcome::Completed && m_matchAfterScan) {
                    m_matchAfterScan = false;
                    showSelectedOnly();
                }
                emit scanFinished();
            });
}

DialogVariables::~DialogVariables()
{
    m_run.cancel();
    // Waits at most 200 ms for the worker to see the stop flag.
    m_run.wait(std::chrono::milliseconds(200));
}

void DialogVariables::onBatch(const std::vector<VariableScanBatch> &batches)
{
    for (const VariableScanBatch &batch : batches) {
        // Kept batches are only stored for later matching and add no rows.
        if (batch.target == VariableScanBatch::Target::Kept) {
            m_kept.push_back(batch.usages);
            continue;
        }
        if (batch.target == VariableScanBatch::Target::Lower) {
            if (!batch.usages.read)
                addLowerError(batch.usages);
            else
                fillLower(batch.usages.usages);
            continue;
        }
        std::vector<VariableRow> rows;
        // An upper batch gives an error row first if the script could not be read, then its
        // usages, then a note if it was read but had none.
        if (!batch.usages.read)
            rows.push_back({Kind::Error, {}, batch.usages.error, {}});
        for (const tools::VariableUsage &u : batch.usages.usages)
            rows.push_back(usageRow(u));
        if (batch.usages.read && batch.usages.usages.empty())
            rows.push_back({Kind::Note, {}, core::UiText(u"noelementsfound"), {}});
        m_upperRows->append(std::move(rows));
    }
}

void DialogVariables::addLowerError(const tools::ScriptUsages &file)
{
    m_lowerRows->append({Kind::Error, {}, file.error, QFileInfo(file.path).fileName()});
}

void DialogVariables::fillLower(const std::vector<tools::VariableUsage> &usages)
{
    std::vector<VariableRow> rows;
    for (const tools::VariableUsage &u : usages)
        rows.push_back(usageRow(u));
    m_lowerRows->append(std::move(rows));
}

// Each value the worker needs is copied into a local first so the worker lambda uses these copies
// rather than reading the window's members.
void DialogVariables::scanActive(bool withFolder)
{
    m_run.cancel();
    m_upperRows->clear();
    m_lowerRows->clear();
    // m_kept is cleared only for a folder scan; a scan of the active script alone keeps the
    // previous folder results.
    if (withFolder)
        m_kept.clear();
    m_matchAfterScan = withFolder;
    const QString script = m_script;
    const QString folder = m_folder;
    const int codePage = ScriptCodePage(settings());
    const std::uint64_t maxBytes = ScriptMaxBytes(settings());
    // Only a folder scan shows a bar; a scan of the active script alone shows no progress.
    showProgress(withFolder ? m_progress : nullptr);
    m_run.start([=](tools::WorkContext<VariableScanBatch> &context) {
        const auto stop = [&] { return context.stopRequested(); };
        // The active script is always scanned first and goes to the upper list; stop is passed so
        // the scan can also stop inside a file.
        context.add({VariableScanBatch::Target::Upper,
                     tools::ScanScriptUsages(script, codePage, stop, maxBytes)});
        if (!withFolder)
            return;
        QStringList files = tools::FolderScripts(folder);
        // The active script is left out of the kept files and of the total: for a folder with a, b
        // and c and active b, the total is 2.
        files.removeAll(script);
        context.setTotal(files.size());
        for (const QString &file : files) {
            // Stopping here leaves m_kept partly filled, and the outcome is then not Completed, so
            // no matching runs.
            if (context.stopRequested())
                return;
            context.setCurrent(file);
            context.add({VariableScanBatch::Target::Kept,
                         tools::ScanScriptUsages(file, codePage, stop, maxBytes)});
            context.advance();
        }
    });
}

void DialogVariables::showSelectedOnly()
{
    m_lowerRows->clear();
    QStringList names;
    QList<int> selected = m_upper->selectedSourceRows();
    // With no selection every upper row counts; Error and Note rows give no name.
    if (selected.isEmpty()) {
        for (int i = 0; i < m_upperRows->rowCount(); ++i)
            selected.append(i);
    }
    for (int row : selected) {
        const VariableRow *r = m_upperRows->record(row);
        if (r && r->kind == Kind::Usage)
            names.append(r->usage.name);
    }
    const std::vector<tools::VariableUsage> matched = tools::MatchUsages(m_kept, names);
    fillLower(matched);
    // Rows for unreadable folder scripts follow the matches, and the "no entries" note is added
    // whenever nothing matched, even if such rows were added.
    for (const tools::ScriptUsages &file : m_kept) {
        if (!file.read)
            addLowerError(file);
    }
    if (matched.empty())
        m_lowerRows->append({Kind::Note, {}, core::UiText(u"noentriesfound"), {}});
}

// Fills only the lower list, straight from the worker; the upper list and m_kept stay as they are,
// and the active script is scanned as well.
void DialogVariables::scanAll()
{
    m_run.cancel();
    m_lowerRows->clear();
    m_matchAfterScan = false;
    const QString folder = m_folder;
    const int codePage = ScriptCodePage(settings());
    const std::uint64_t maxBytes = ScriptMaxBytes(settings());
    showProgress(m_progressAll);
    m_run.start([=](tools::WorkContext<VariableScanBatch> &context) {
        const QStringList files = tools::FolderScripts(folder);
        context.setTotal(files.size());
        for (const QString &file : files) {
            if (context.stopRequested())
                return;
            context.setCurrent(file);
            context.add({VariableScanBatch::Target::Lower,
                         tools::ScanScriptUsages(
                             file, codePage, [&] { return context.stopRequested(); }, maxBytes)});
            context.advance();
        }
    });
}

// Clears both lists but not m_kept.
void DialogVariables::abort()
{
    m_run.cancel();
    showProgress(nullptr);
    m_upperRows->clear();
    m_lowerRows->clear();
}

void DialogVariables::showProgress(QProgressBar *bar)
{
    for (QProgressBar *b : {m_progress, m_progressAll}) {
        b->setVisible(b == bar);
        // Both bars are reset to 0 so a new scan does not show the last one's value.
        b->setValue(0);
    }
    m_current->setVisible(bar != nullptr);
}

QString DialogVariables::exportCsv(bool upperList, const QString &path)
{
    QString error;
    const QList<int> columns = upperList ? QList<int>{0, 1, 2} : QList<int>{0, 1, 2, 3};
    ResultListView *list = upperList ? m_upper : m_lower;
    if (!list->exportCsv(path, core::UiText(u"exportvar"), columns, &error))
        return error.isEmpty() ? u"Unknown File error occured"_qs : error;
    return {};
}

} // namespace tovix::shell
