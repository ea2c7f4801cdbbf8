/*
 * Builds the tree of elements window and runs its search. search() cancels any earlier run,
 * empties the stored records and the list, and starts a worker. The worker lists the script files,
 * reads each one into element records and sends back those that have a category, plus an error
 * record for each skipped or unreadable file. On the GUI side the results are split into m_records
 * and m_unread; when the worker finishes, the tree is rebuilt from m_records and searchFinished is
 * emitted. listSelected() fills the list from the current tree entry and the three filter texts.
 */
#include "shell/tools/TreeOfElementsDialog.h"

#include "core/UiText.h"
#include "language/DocumentCheck.h"
#include "shell/base/ResultListView.h"
#include "shell/tools/ElementTreeModel.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

// Lets the shared record vector be stored in a QVariant; the constructor also registers it at run
// time.
Q_DECLARE_METATYPE(std::shared_ptr<const std::vector<tovix::tools::ElementRecord>>)

namespace tovix::shell {
namespace {

// Each column has a heading key, a kind, a width and a text function; the line column also has a
// function that returns its value as a number. A row for an unread file shows "Error", the reason,
// and the file name, and leaves the other columns empty.
RecordModel<ElementListRow> *elementRows()
{
    using Row = ElementListRow;
    return new RecordModel<Row>(
        {{{core::UiText(u"command"), ColumnKind::Text, 100},
          [](const Row &r) { return r.unread ? u"Error"_qs : r.record.keyword; }},
         {{core::UiText(u"screenelement"), ColumnKind::Text, 180},
          [](const Row &r) {
              return r.unread ? r.record.error : tools::ScreenElementColumn(r.record);
          }},
         {{core::UiText(u"position"), ColumnKind::Text, 100},
          [](const Row &r) { return r.unread ? QString() : tools::PositionColumn(r.record); }},
         {{core::UiText(u"value"), ColumnKind::Text, 180},
          [](const Row &r) { return r.unread ? QString() : tools::ValueColumn(r.record); }},
         {{core::UiText(u"filename"), ColumnKind::Text, 100},
          [](const Row &r) { return r.record.file; }},
         {{core::UiText(u"line"), ColumnKind::Number, 70},
          [](const Row &r) { return r.unread ? QString() : QString::number(r.record.line); },
          [](const Row &r) { return QVariant(qint64(r.unread ? 0 : r.record.line)); }}});
}

} // namespace

TreeOfElementsDialog::TreeOfElementsDialog(ShellSettings &settings, ToolWindows &registry,
                                           ToolWindowServices services, const QString &scriptPath)
    : ToolWindow(settings, registry, {u"TreeOfElements"_qs, QSize(1100, 840), false, false, true}),
      m_services(std::move(services))
{
    // Registered before wire() connects the worker.
    qRegisterMetaType<std::shared_ptr<const std::vector<tools::ElementRecord>>>();
    setWindowTitle(core::UiText(u"title_dlg_tree_of_elements"));
    buildWidgets(scriptPath);
    wire();
}

void TreeOfElementsDialog::buildWidgets(const QString &scriptPath)
{
    auto *layout = new QVBoxLayout(this);
    auto *settingsBox = new QGroupBox(core::UiText(u"static_treeofelements_1"), this);
    auto *settingsGrid = new QGridLayout(settingsBox);
    m_file = new QLineEdit(scriptPath, this);
    m_file->setObjectName(u"script"_qs);
    m_choose = new QPushButton(u"..."_qs, this);
    m_choose->setObjectName(u"chooseScript"_qs);
    m_sameFolder = new QCheckBox(core::UiText(u"check9"), this);
    m_sameFolder->setObjectName(u"sameFolder"_qs);
    m_subfolders = new QCheckBox(core::UiText(u"check1"), this);
    m_subfolders->setObjectName(u"subfolders"_qs);
    // Stays disabled until "same folder" is checked; see wire().
    m_subfolders->setEnabled(false);
    m_search = new QPushButton(core::UiText(u"button_listall"), this);
    m_search->setObjectName(u"search"_qs);
    settingsGrid->addWidget(new QLabel(core::UiText(u"static_treeofelements_8"), this), 0, 0);
    settingsGrid->addWidget(m_file, 0, 1);
    settingsGrid->addWidget(m_choose, 0, 2);
    settingsGrid->addWidget(m_sameFolder, 1, 1);
    settingsGrid->addWidget(m_subfolders, 2, 1);
    settingsGrid->addWidget(m_search, 2, 2);
    // Switches the window has but never shows: three in the settings, the filter switch with
    // its label and the "within comment" label in the filters.
    int hiddenColumn = 3;
    for (const char16_t *key : {u"check2", u"check3", u"check4"}) {
        auto *box = new QCheckBox(core::UiText(key), this);
        box->setObjectName(QString::fromUtf16(key));
        settingsGrid->addWidget(box, 0, hiddenColumn++);
        box->hide();
    }
    layout->addWidget(settingsBox);

    auto *filterBox = new QGroupBox(core::UiText(u"static_treeofelements_2"), this);
    auto *filterGrid = new QGridLayout(filterBox);
    m_element = new QLineEdit(this);
    m_element->setObjectName(u"elementFilter"_qs);
    m_value = new QLineEdit(this);
    m_value->setObjectName(u"valueFilter"_qs);
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(u"fileNameFilter"_qs);
    m_elementOn = new QCheckBox(this);
    m_elementOn->setObjectName(u"elementFilterOn"_qs);
    m_valueOn = new QCheckBox(this);
    m_valueOn->setObjectName(u"valueFilterOn"_qs);
    m_fileNameOn = new QCheckBox(this);
    m_fileNameOn->setObjectName(u"fileNameFilterOn"_qs);
    const std::tuple<QStringView, QLineEdit *, QCheckBox *> filters[] = {
        {u"static_treeofelements_3", m_element, m_elementOn},
        {u"static_treeofelements_4", m_value, m_valueOn},
        {u"static_treeofelements_5", m_fileName, m_fileNameOn}};
    // Headings over the filter texts and over their "active?" boxes.
    filterGrid->addWidget(new QLabel(core::UiText(u"static_treeofelements_10"), this), 0, 1);
    filterGrid->addWidget(new QLabel(core::UiText(u"static_treeofelements_9"), this), 0, 2);
    int row = 1;
    for (const auto &[key, edit, box] : filters) {
        // The user cannot change the "active?" box; it follows its text and is checked exactly
        // when the text is not empty.
        box->setEnabled(false);
        filterGrid->addWidget(new QLabel(core::UiText(key), this), row, 0);
        filterGrid->addWidget(edit, row, 1);
        filterGrid->addWidget(box, row, 2);
        connect(edit, &QLineEdit::textChanged, box,
                [box = box](const QString &text) { box->setChecked(!text.isEmpty()); });
        ++row;
    }
    m_filter = new QPushButton(core::UiText(u"button_search"), this);
    m_filter->setObjectName(u"filter"_qs);
    m_reset = new QPushButton(core::UiText(u"button1_treeofelements"), this);
    m_reset->setObjectName(u"resetFilters"_qs);
    filterGrid->addWidget(m_filter, 1, 3);
    filterGrid->addWidget(m_reset, 2, 3);
    auto *filterSwitch = new QCheckBox(core::UiText(u"check10"), this);
    filterSwitch->setObjectName(u"check10"_qs);
    auto *filterSwitchLabel = new QLabel(core::UiText(u"static_treeofelements_7"), this);
    filterSwitchLabel->setObjectName(u"filterOnOff"_qs);
    auto *commentLabel = new QLabel(core::UiText(u"static_treeofelements_6"), this);
    commentLabel->setObjectName(u"withinComment"_qs);
    filterGrid->addWidget(filterSwitchLabel, 0, 4);
    filterGrid->addWidget(filterSwitch, 1, 4);
    filterGrid->addWidget(commentLabel, 2, 4);
    for (QWidget *w :
         std::initializer_list<QWidget *>{filterSwitch, filterSwitchLabel, commentLabel})
        w->hide();
    layout->addWidget(filterBox);

    auto *panes = new QHBoxLayout;
    m_treeModel = new ElementTreeModel(this);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(u"elementTree"_qs);
    m_tree->setHeaderHidden(true);
    m_tree->setModel(m_treeModel);
    // Expands the top "all elements" entry; this is done again after each rebuild.
    m_tree->expand(m_treeModel->index(0, 0));
    // The row model is created first because the list view is built over it.
    m_rows = elementRows();
    m_list = new ResultListView(m_rows, this);
    m_list->setObjectName(u"statements"_qs);
    panes->addWidget(m_tree, 1);
    panes->addWidget(m_list, 3);
    layout->addLayout(panes, 1);
}

void TreeOfElementsDialog::wire()
{
    // Unchecking whenever "same folder" is toggled means subfolders is never left checked while it
    // is disabled.
    connect(m_sameFolder, &QCheckBox::toggled, this, [this](bool on) {
        m_subfolders->setEnabled(on);
        m_subfolders->setChecked(false);
    });
    connect(m_choose, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, u"SELECT FILE"_qs, {}, u"text files (*.txt)"_qs);
        // A cancelled dialog returns an empty path, which leaves the field as it was.
        if (!path.isEmpty())
            m_file->setText(path);
    });
    connect(m_search, &QPushButton::clicked, this, &TreeOfElementsDialog::search);
    connect(m_filter, &QPushButton::clicked, this, &TreeOfElementsDialog::listSelected);
    connect(m_reset, &QPushButton::clicked, this, &TreeOfElementsDialog::reset);
    // Moving the current tree entry lists again, as the filter button does.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TreeOfElementsDialog::listSelected);
    connect(m_list, &ResultListView::rowActivated, this, [this](int row) {
        const ElementListRow *r = m_rows->record(row);
        if (r && !r->unread && m_services.openAt) // a file that could not be read opens nothing
            m_services.openAt(r->record.file, r->record.line, 1, 0);
    });
    // Runs on the GUI side for each batch of results. A record that carries an error goes to
    // m_unread; any other record is kept only if it has a category.
    m_run.onResults(this, [this](const std::vector<tools::ElementRecord> &records) {
        for (const tools::ElementRecord &r : records) {
            if (!r.error.isEmpty())
                m_unread.push_back(r);
            else if (r.category >= 0)
                m_records.push_back(r);
        }
    });
    // Rebuilding from m_records alone meets the model's rule that every record belongs to a
    // category, since records without one were dropped above.
    connect(&m_run.channel(), &tools::WorkerChannel::finished, this, [this] {
        m_treeModel->rebuild(m_records);
        m_tree->expand(m_treeModel->index(0, 0));
        emit searchFinished();
    });
}

TreeOfElementsDialog::~TreeOfElementsDialog()
{
    // Stops the worker before the members it reports into are destroyed.
    m_run.cancel();
}

void TreeOfElementsDialog::search()
{
    // Cancelling first keeps results from an earlier run out of the cleared vectors.
    m_run.cancel();
    m_records.clear();
    m_unread.clear();
    m_rows->clear();
    tools::ElementSearchOptions o(ScriptCodePage(settings()));
    o.file = m_file->text();
    o.sameFolder = m_sameFolder->isChecked();
    o.subfolders = m_subfolders->isChecked();
    o.maxFileBytes = ScriptMaxBytes(settings());
    // The options are captured by value, so the worker never reads the widgets.
    m_run.start([o](tools::WorkContext<tools::ElementRecord> &context) {
        const language::helpcollect &catalogue = language::CheckerCatalogue();
        const auto stop = [&] { return context.stopRequested(); };
        const auto unread = [&](const QString &file, const QString &reason) {
            tools::ElementRecord r;
            r.file = file;
            r.error = reason;
            context.add(std::move(r));
        };
        QList<tools::SkippedEntry> skipped;
        // The file listing can end early through stop. Skipped entries are sent before any file is
        // read.
        const QStringList files = tools::ElementSearchFiles(o, stop, &skipped);
        for (const tools::SkippedEntry &entry : skipped)
            unread(entry.path, entry.reason);
        for (const QString &file : files) {
            // Stopping is checked between files, so a file already being read is finished first.
            if (context.stopRequested())
                return;
            std::vector<tools::ElementRecord> lines;
            QString error;
            // Even after a failed read, the records already in lines are still sent below the
            // error record.
            if (!tools::ReadElementRecords(file, o.codePage, catalogue, lines, &error,
                                           o.maxFileBytes))
                unread(file, error);
            for (tools::ElementRecord &r : lines) {
                if (r.category >= 0)
                    context.add(std::move(r));
            }
        }
    });
}

void TreeOfElementsDialog::listSelected()
{
    m_rows->clear();
    const tools::ElementSelection selection = m_treeModel->selection(m_tree->currentIndex());
    const tools::ElementFilters filters{m_element->text(), m_value->text(), m_fileName->text()};
    std::vector<ElementListRow> rows;
    // ListElements returns indexes into m_records.
    for (int i : tools::ListElements(m_records, selection, filters))
        rows.push_back({m_records[size_t(i)], false});
    // Files that could not be read close the list, whatever is selected.
    for (const tools::ElementRecord &r : m_unread)
        rows.push_back({r, true});
    m_rows->append(std::move(rows));
}

void TreeOfElementsDialog::reset()
{
    // Clearing the texts also unchecks their "active?" boxes through textChanged.
    m_element->clear();
    m_value->clear();
    m_fileName->clear();
    listSelected();
}

} // namespace tovix::shell
