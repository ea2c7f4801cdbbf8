#include "shell/tools/TreeOfElementsDialog.h"

#include "core/UiText.h"
#include "language/DocumentCheck.h"
#include "shell/base/ResultListView.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(std::shared_ptr<const std::vector<tovix::tools::ElementRecord>>)

namespace tovix::shell {
namespace {
// What a tree entry stands for: category, keyword index, record (-1 where not).
constexpr int kCategoryRole = Qt::UserRole + 1;
constexpr int kKeywordRole = Qt::UserRole + 2;
constexpr int kRecordRole = Qt::UserRole + 3;

// An entry's image, with another one while it is selected.
QIcon entryImage(int normal, int selected)
{
    QIcon icon;
    for (int size : {16, 32}) {
        icon.addPixmap(ToolImage(ToolImageList::Elements, normal).pixmap(size), QIcon::Normal);
        icon.addPixmap(ToolImage(ToolImageList::Elements, selected).pixmap(size), QIcon::Selected);
    }
    return icon;
}
} // namespace

TreeOfElementsDialog::TreeOfElementsDialog(ShellSettings &settings, ToolWindows &registry,
                                           ToolWindowServices services, const QString &scriptPath)
    : ToolWindow(settings, registry, {u"TreeOfElements"_qs, QSize(1100, 840), false, false, true}),
      m_services(std::move(services))
{
    qRegisterMetaType<std::shared_ptr<const std::vector<tools::ElementRecord>>>();
    setWindowTitle(core::UiText(u"title_dlg_tree_of_elements"));
    auto *layout = new QVBoxLayout(this);
    auto *settingsBox = new QGroupBox(core::UiText(u"static_treeofelements_1"), this);
    auto *settingsGrid = new QGridLayout(settingsBox);
    m_file = new QLineEdit(scriptPath, this);
    auto *choose = new QPushButton(u"..."_qs, this);
    m_sameFolder = new QCheckBox(core::UiText(u"check9"), this);
    m_subfolders = new QCheckBox(core::UiText(u"check1"), this);
    m_subfolders->setEnabled(false);
    auto *searchButton = new QPushButton(core::UiText(u"button_listall"), this);
    settingsGrid->addWidget(new QLabel(core::UiText(u"static_treeofelements_8"), this), 0, 0);
    settingsGrid->addWidget(m_file, 0, 1);
    settingsGrid->addWidget(choose, 0, 2);
    settingsGrid->addWidget(m_sameFolder, 1, 1);
    settingsGrid->addWidget(m_subfolders, 2, 1);
    settingsGrid->addWidget(searchButton, 2, 2);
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
    m_value = new QLineEdit(this);
    m_fileName = new QLineEdit(this);
    m_elementOn = new QCheckBox(this);
    m_valueOn = new QCheckBox(this);
    m_fileNameOn = new QCheckBox(this);
    const std::tuple<QStringView, QLineEdit *, QCheckBox *> filters[] = {
        {u"static_treeofelements_3", m_element, m_elementOn},
        {u"static_treeofelements_4", m_value, m_valueOn},
        {u"static_treeofelements_5", m_fileName, m_fileNameOn}};
    // Headings over the filter texts and over their "active?" boxes.
    filterGrid->addWidget(new QLabel(core::UiText(u"static_treeofelements_10"), this), 0, 1);
    filterGrid->addWidget(new QLabel(core::UiText(u"static_treeofelements_9"), this), 0, 2);
    int row = 1;
    for (const auto &[key, edit, box] : filters) {
        box->setEnabled(false);
        filterGrid->addWidget(new QLabel(core::UiText(key), this), row, 0);
        filterGrid->addWidget(edit, row, 1);
        filterGrid->addWidget(box, row, 2);
        connect(edit, &QLineEdit::textChanged, box,
                [box = box](const QString &text) { box->setChecked(!text.isEmpty()); });
        ++row;
    }
    auto *filterButton = new QPushButton(core::UiText(u"button_search"), this);
    auto *resetButton = new QPushButton(core::UiText(u"button1_treeofelements"), this);
    filterGrid->addWidget(filterButton, 1, 3);
    filterGrid->addWidget(resetButton, 2, 3);
    auto *filterSwitch = new QCheckBox(core::UiText(u"check10"), this);
    filterSwitch->setObjectName(u"check10"_qs);
    auto *filterSwitchLabel = new QLabel(core::UiText(u"static_treeofelements_7"), this);
    filterSwitchLabel->setObjectName(u"filterOnOff"_qs);
    auto *commentLabel = new QLabel(core::UiText(u"static_treeofelements_6"), this);
    commentLabel->setObjectName(u"withinComment"_qs);
    filterGrid->addWidget(filterSwitchLabel, 0, 4);
    filterGrid->addWidget(filterSwitch, 1, 4);
    filterGrid->addWidget(commentLabel, 2, 4);
    for (QWidget *w : std::initializer_list<QWidget *>{filterSwitch, filterSwitchLabel, commentLabel})
        w->hide();
    layout->addWidget(filterBox);

    auto *panes = new QHBoxLayout;
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_list = new ResultListView({{core::UiText(u"command"), ColumnKind::Text, 100},
                                 {core::UiText(u"screenelement"), ColumnKind::Text, 180},
                                 {core::UiText(u"position"), ColumnKind::Text, 100},
                                 {core::UiText(u"value"), ColumnKind::Text, 180},
                                 {core::UiText(u"filename"), ColumnKind::Text, 100},
                                 {core::UiText(u"line"), ColumnKind::Number, 70}},
                                this);
    panes->addWidget(m_tree, 1);
    panes->addWidget(m_list, 3);
    layout->addLayout(panes, 1);

    connect(m_sameFolder, &QCheckBox::toggled, this, [this](bool on) {
        m_subfolders->setEnabled(on);
        m_subfolders->setChecked(false);
    });
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, u"SELECT FILE"_qs, {}, u"text files (*.txt)"_qs);
        if (!path.isEmpty())
            m_file->setText(path);
    });
    connect(searchButton, &QPushButton::clicked, this, &TreeOfElementsDialog::search);
    connect(filterButton, &QPushButton::clicked, this, &TreeOfElementsDialog::listSelected);
    connect(resetButton, &QPushButton::clicked, this, &TreeOfElementsDialog::reset);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TreeOfElementsDialog::listSelected);
    connect(m_list, &ResultListView::rowActivated, this, [this](int row) {
        if (row >= int(m_listed.size()))
            return; // a file that could not be read
        const tools::ElementRecord &r = m_records[size_t(m_listed[size_t(row)])];
        if (m_services.openAt)
            m_services.openAt(r.file, r.line, 1, 0);
    });
    m_run.onResults(this, [this](const std::vector<tools::ElementRecord> &records) {
        for (const tools::ElementRecord &r : records) {
            if (!r.error.isEmpty())
                m_unread.push_back(r);
            else if (r.category >= 0)
                m_records.push_back(r);
        }
    });
    connect(&m_run.channel(), &tools::WorkerChannel::finished, this, [this] {
        buildTree();
        emit searchFinished();
    });
    buildTree();
}

TreeOfElementsDialog::~TreeOfElementsDialog()
{
    m_run.stop();
}

void TreeOfElementsDialog::search()
{
    m_run.stop();
    m_records.clear();
    m_unread.clear();
    m_list->results().clear();
    m_listed.clear();
    tools::ElementSearchOptions o(ScriptCodePage(settings()));
    o.file = m_file->text();
    o.sameFolder = m_sameFolder->isChecked();
    o.subfolders = m_subfolders->isChecked();
    o.maxFileBytes = ScriptMaxBytes(settings());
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
        const QStringList files = tools::ElementSearchFiles(o, stop, &skipped);
        for (const tools::SkippedEntry &entry : skipped)
            unread(entry.path, entry.reason);
        for (const QString &file : files) {
            if (context.stopRequested())
                return;
            std::vector<tools::ElementRecord> lines;
            QString error;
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

void TreeOfElementsDialog::buildTree()
{
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {core::UiText(u"treeofelements_all_elements")});
    root->setData(0, kCategoryRole, -1);
    const auto &categories = tools::ElementCategories();
    std::vector<std::vector<QTreeWidgetItem *>> keywordItems(categories.size());
    for (int c = 0; c < int(categories.size()); ++c) {
        auto *category = new QTreeWidgetItem(root, {core::UiText(categories[size_t(c)].key)});
        category->setData(0, kCategoryRole, c);
        category->setData(0, kKeywordRole, -1);
        for (int k = 0; k < int(categories[size_t(c)].keywords.size()); ++k) {
            auto *keyword = new QTreeWidgetItem(category, {categories[size_t(c)].keywords[k]});
            keyword->setData(0, kCategoryRole, c);
            keyword->setData(0, kKeywordRole, k);
            keywordItems[size_t(c)].push_back(keyword);
        }
    }
    for (int i = 0; i < int(m_records.size()); ++i) {
        const tools::ElementRecord &r = m_records[size_t(i)];
        auto *item = new QTreeWidgetItem(keywordItems[size_t(r.category)][size_t(r.keywordIndex)],
                                         {r.keyword});
        item->setData(0, kCategoryRole, r.category);
        item->setData(0, kKeywordRole, r.keywordIndex);
        item->setData(0, kRecordRole, i);
    }
    // Elements show image 0 (1 selected); keywords and categories that received elements
    // image 2 (3 selected); the other entries image 0.
    const QIcon element = entryImage(0, 1);
    const QIcon filled = entryImage(2, 3);
    const QIcon empty = entryImage(0, 0);
    root->setIcon(0, empty);
    for (int c = 0; c < root->childCount(); ++c) {
        QTreeWidgetItem *category = root->child(c);
        bool categoryFilled = false;
        for (int k = 0; k < category->childCount(); ++k) {
            QTreeWidgetItem *keyword = category->child(k);
            keyword->setIcon(0, keyword->childCount() > 0 ? filled : empty);
            categoryFilled = categoryFilled || keyword->childCount() > 0;
            for (int e = 0; e < keyword->childCount(); ++e)
                keyword->child(e)->setIcon(0, element);
        }
        category->setIcon(0, categoryFilled ? filled : empty);
    }
    root->setExpanded(true);
}

void TreeOfElementsDialog::listSelected()
{
    m_list->results().clear();
    m_listed.clear();
    QTreeWidgetItem *item = m_tree->currentItem();
    tools::ElementSelection selection;
    if (item) {
        selection.category = item->data(0, kCategoryRole).toInt();
        selection.keywordIndex =
            item->data(0, kKeywordRole).isValid() ? item->data(0, kKeywordRole).toInt() : -1;
        selection.record =
            item->data(0, kRecordRole).isValid() ? item->data(0, kRecordRole).toInt() : -1;
    }
    const tools::ElementFilters filters{m_element->text(), m_value->text(), m_fileName->text()};
    m_listed = tools::ListElements(m_records, selection, filters);
    QList<QStringList> rows;
    for (int i : m_listed) {
        const tools::ElementRecord &r = m_records[size_t(i)];
        rows.append({r.keyword, tools::ScreenElementColumn(r), tools::PositionColumn(r),
                     tools::ValueColumn(r), r.file, QString::number(r.line)});
    }
    // Files that could not be read close the list, whatever is selected.
    for (const tools::ElementRecord &r : m_unread)
        rows.append({u"Error"_qs, r.error, QString(), QString(), r.file, QString()});
    m_list->results().appendRows(rows);
}

void TreeOfElementsDialog::reset()
{
    m_element->clear();
    m_value->clear();
    m_fileName->clear();
    listSelected();
}

} // namespace tovix::shell
