/*
 * Shows the include tree of one script and lets the user open, copy or merge the files it names.
 * scan copies the script path and editor lines into a worker that runs ScanIncludes and hands back
 * one IncludeTree; the GUI thread keeps the last tree in m_tree and fill mirrors it into a
 * QStandardItemModel, where each item stores its entry index. The selection, check boxes, Open,
 * Copy and Merge all work on m_tree through that index. Entries that resolve to an address are
 * fetched on a second worker, and the decoded text or the error comes back through onFetched.
 * m_scanning blocks copy and merge while a scan runs.
 */
#include "shell/tools/DialogVarIncludes.h"

#include "core/UiText.h"
#include "tools/ScriptReading.h"
#include "tools/UrlFetch.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(std::shared_ptr<const std::vector<tovix::tools::IncludeTree>>)
Q_DECLARE_METATYPE(std::shared_ptr<const std::vector<tovix::shell::DialogVarIncludes::Fetched>>)

namespace tovix::shell {
namespace {
// Item data role that holds the item's index into m_tree.entries; every lookup from the view goes
// through it.
constexpr int kEntryRole = Qt::UserRole + 1;

// Maps an entry kind to its localized label, used for the tooltips and the legend. The root has no
// label.
QString kindLabel(tools::IncludeEntryKind kind)
{
    switch (kind) {
    case tools::IncludeEntryKind::ExternalScript:
        return core::UiText(u"static_varincludes_8");
    case tools::IncludeEntryKind::InputScript:
        return core::UiText(u"static_varincludes_9");
    case tools::IncludeEntryKind::ActiveXControl:
        return core::UiText(u"static_varincludes_10");
    case tools::IncludeEntryKind::VisualBasicScript:
        return core::UiText(u"static_varincludes_11");
    case tools::IncludeEntryKind::OtherFile:
        return core::UiText(u"static_varincludes_13");
    case tools::IncludeEntryKind::Root:
        return {};
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

QPushButton *button(QStringView key, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(core::UiText(key), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace

DialogVarIncludes::DialogVarIncludes(ShellSettings &settings, ToolWindows &registry,
                                     ToolWindowServices services, QString scriptPath,
                                     QStringList editorLines)
    : ToolWindow(settings, registry, {u"IncludedScripts"_qs, QSize(600, 810), false, false, true}),
      m_services(std::move(services)), m_scriptPath(std::move(scriptPath)),
      m_lines(std::move(editorLines))
{
    qRegisterMetaType<std::shared_ptr<const std::vector<tools::IncludeTree>>>();
    qRegisterMetaType<std::shared_ptr<const std::vector<Fetched>>>();
    // A replaceable function member, so the fetch error path can be run without a message box.
    showWarning = [this](const QString &text) {
        QMessageBox::warning(this, core::UiText(u"warning"), text);
    };
    setWindowTitle(core::UiText(u"title_dlg_varincludes"));
    buildWidgets();
    wire();
}

void DialogVarIncludes::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    m_model = new QStandardItemModel(this);
    m_view = new QTreeView(this);
    m_view->setObjectName(u"includeTree"_qs);
    m_view->setHeaderHidden(true);
    m_view->setModel(m_model);
    layout->addWidget(m_view, 1);

    auto *grid = new QGridLayout;
    // The depth limit is free text, read through ParseDepthLimit only when a scan starts.
    m_depth = new QLineEdit(u"4"_qs, this);
    m_depth->setObjectName(u"depth"_qs);
    m_exists = new QLineEdit(this);
    m_exists->setObjectName(u"exists"_qs);
    m_encoding = new QLineEdit(this);
    m_encoding->setObjectName(u"encoding"_qs);
    // Read-only because selectEntry fills these two fields from the selected entry.
    m_exists->setReadOnly(true);
    m_encoding->setReadOnly(true);
    m_open = button(u"button1_varincludes", "open", this);
    m_again = button(u"button2_varincludes", "scanAgain", this);
    grid->addWidget(new QLabel(core::UiText(u"static_varincludes_12"), this), 0, 0);
    grid->addWidget(m_depth, 0, 1);
    grid->addWidget(m_again, 0, 2);
    grid->addWidget(new QLabel(core::UiText(u"static_varincludes_15"), this), 1, 0);
    grid->addWidget(m_exists, 1, 1);
    grid->addWidget(m_open, 1, 2);
    grid->addWidget(new QLabel(core::UiText(u"static_varincludes_2"), this), 2, 0);
    grid->addWidget(m_encoding, 2, 1);
    m_copyTarget = new QLineEdit(this);
    m_copyTarget->setObjectName(u"copyFolder"_qs);
    m_mergeTarget = new QLineEdit(this);
    m_mergeTarget->setObjectName(u"mergeFile"_qs);
    m_chooseCopy = button(u"button_includedscripts_selectfile", "chooseCopyFolder", this);
    m_chooseMerge = button(u"button_includedscripts_selectfile2", "chooseMergeFile", this);
    m_copy = button(u"includedscripts_copy", "copy", this);
    m_merge = button(u"includedscripts_copy2", "merge", this);
    m_copyChecked = new QCheckBox(core::UiText(u"check1_varincludes"), this);
    m_copyChecked->setObjectName(u"copyOnlyChecked"_qs);
    m_mergeChecked = new QCheckBox(core::UiText(u"check2_varincludes"), this);
    m_mergeChecked->setObjectName(u"mergeOnlyChecked"_qs);
    grid->addWidget(m_copyTarget, 3, 0, 1, 2);
    grid->addWidget(m_chooseCopy, 3, 2);
    grid->addWidget(m_copy, 4, 0);
    grid->addWidget(m_copyChecked, 4, 1);
    grid->addWidget(m_mergeTarget, 5, 0, 1, 2);
    grid->addWidget(m_chooseMerge, 5, 2);
    grid->addWidget(m_merge, 6, 0);
    grid->addWidget(m_mergeChecked, 6, 1);
    layout->addLayout(grid);
    auto *legend = new QGroupBox(core::UiText(u"static_varincludes_3"), this);
    auto *legendLayout = new QGridLayout(legend);
    // One legend row per kind. The icon index is int(kind), the same index fill uses for each
    // item's icon, so the legend matches the tree.
    for (auto kind :
         {tools::IncludeEntryKind::ExternalScript, tools::IncludeEntryKind::InputScript,
          tools::IncludeEntryKind::ActiveXControl, tools::IncludeEntryKind::VisualBasicScript,
          tools::IncludeEntryKind::OtherFile})
        AddLegendRow(legendLayout, ToolImage(ToolImageList::Includes, int(kind)), kindLabel(kind));
    legendLayout->setColumnStretch(1, 1);
    layout->addWidget(legend);
}

void DialogVarIncludes::wire()
{
    connect(m_again, &QPushButton::clicked, this, &DialogVarIncludes::scan);
    connect(m_model, &QStandardItemModel::itemChanged, this, &DialogVarIncludes::onItemChanged);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // An invalid index becomes -1, which clears the "exists" and encoding fields.
                selectEntry(current.isValid() ? current.data(kEntryRole).toInt() : -1);
            });
    // The Open button closes the window after opening a script named without a folder.
    connect(m_open, &QPushButton::clicked, this, [this] {
        const int index = currentEntry();
        if (index < 0)
            return;
        openEntry(index);
        const QString &text = m_tree.entries[size_t(index)].text;
        // The window closes only for a plain name: not an address, no colon after the first
        // character, and no leading '/'. For example "lib.vbs" closes it, while "C:\lib.vbs"
        // (colon at index 1) and "/x/lib.vbs" keep it open.
        if (!tools::IsUrlName(text) && text.indexOf(u':') < 1 && !text.startsWith(u'/'))
            close();
    });
    connect(m_view, &QTreeView::doubleClicked, this, [this] {
        if (const int index = currentEntry(); index >= 0)
            openEntry(index);
    });
    connect(m_chooseCopy, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(
            this, u"Please select the directory to be searched:"_qs);
        if (!dir.isEmpty())
            m_copyTarget->setText(dir);
    });
    connect(m_chooseMerge, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getSaveFileName(this, core::UiText(u"choosefile"), {}, u" (*.txt)"_qs);
        if (!file.isEmpty())
            m_mergeTarget->setText(file);
    });
    connect(m_copy, &QPushButton::clicked, this,
            [this] { copyFiles(m_copyTarget->text(), m_copyChecked->isChecked()); });
    connect(m_merge, &QPushButton::clicked, this,
            [this] { mergeFiles(m_mergeTarget->text(), m_mergeChecked->isChecked()); });
    // Only the last tree of a batch is kept. The model was already cleared when the scan started,
    // so fill builds it from empty.
    m_run.onResults(this, [this](const std::vector<tools::IncludeTree> &trees) {
        if (!trees.empty()) {
            m_tree = trees.back();
            fill();
        }
    });
    // Re-enables Copy and Merge, which setScanning disabled at the start.
    connect(&m_run.channel(), &tools::WorkerChannel::finished, this, [this] {
        setScanning(false);
        emit scanFinished();
    });
    // Each fetched result is handled on the GUI thread, in the order it arrived.
    m_fetch.onResults(this, [this](const std::vector<Fetched> &fetched) {
        for (const Fetched &f : fetched)
            onFetched(f);
    });
}

DialogVarIncludes::~DialogVarIncludes()
{
    // Both workers are told to stop before the window's members go away.
    m_run.cancel();
    m_fetch.cancel();
}

// Besides the buttons, m_scanning makes copyFiles and mergeFiles return early, even when they are
// called directly.
void DialogVarIncludes::setScanning(bool on)
{
    m_scanning = on;
    m_copy->setEnabled(!on);
    m_merge->setEnabled(!on);
    if (on)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void DialogVarIncludes::scan()
{
    // The model and tree are emptied first, so currentEntry and selectEntry, which check the index
    // against m_tree, see no entries until the new tree arrives.
    m_model->clear();
    m_tree = {};
    tools::IncludeScanOptions options(ScriptCodePage(settings()));
    options.depthLimit = tools::ParseDepthLimit(m_depth->text());
    // Local copies are captured by value, so the worker never reads the window's members.
    const QString path = m_scriptPath;
    const QStringList lines = m_lines;
    setScanning(true);
    m_run.start([options, path, lines](tools::WorkContext<tools::IncludeTree> &context) {
        // The captured options are const inside the lambda, so a copy is made to attach a stop
        // test bound to this run's context.
        tools::IncludeScanOptions o = options;
        o.stop = [&] { return context.stopRequested(); };
        context.add(tools::ScanIncludes(path, lines, o));
    });
}

void DialogVarIncludes::fill()
{
    m_filling = true;
    // Items are indexed like the entries. A child is appended under items[parent], so each entry's
    // parent must come earlier in the list.
    std::vector<QStandardItem *> items(m_tree.entries.size(), nullptr);
    for (size_t i = 0; i < m_tree.entries.size(); ++i) {
        const tools::IncludeEntry &e = m_tree.entries[i];
        auto *item = new QStandardItem(e.text);
        item->setEditable(false);
        item->setCheckable(true);
        // Stores the entry index, so a check, selection or double click can find its entry again.
        item->setData(int(i), kEntryRole);
        item->setToolTip(kindLabel(e.kind));
        item->setIcon(ToolImage(ToolImageList::Includes, int(e.kind)));
        items[i] = item;
        // A negative parent marks a top-level entry.
        if (e.parent < 0)
            m_model->appendRow(item);
        else
            items[size_t(e.parent)]->appendRow(item);
    }
    m_view->expandAll();
    // Until here, check-state changes during the build are ignored by onItemChanged.
    m_filling = false;
}

void DialogVarIncludes::onItemChanged(QStandardItem *item)
{
    // Skips the signals caused by fill and by the cascade below; without this, each child's
    // setCheckState would reenter this method.
    if (m_filling)
        return;
    const int index = item->data(kEntryRole).toInt();
    const bool checked = item->checkState() == Qt::Checked;
    // The tree's checked flags change first, which copy and merge read when onlyChecked is set.
    // The loop below then makes the view match.
    tools::SetCheckedWithDescendants(m_tree, index, checked);
    // Every descendant takes the entry's new state.
    m_filling = true;
    // Walks depth first. For example, checking the root with child A and grandchild B sets A, then
    // B, then A's next sibling.
    std::function<void(QStandardItem *)> apply = [&](QStandardItem *parent) {
        for (int r = 0; r < parent->rowCount(); ++r) {
            parent->child(r)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            apply(parent->child(r));
        }
    };
    apply(item);
    m_filling = false;
}

int DialogVarIncludes::currentEntry() const
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return -1;
    const int index = current.data(kEntryRole).toInt();
    // An index outside the current tree yields -1, so callers treat it as "nothing selected".
    return index >= 0 && index < int(m_tree.entries.size()) ? index : -1;
}

void DialogVarIncludes::selectEntry(int index)
{
    m_exists->clear();
    m_encoding->clear();
    // With an invalid index both fields stay empty.
    if (index < 0 || index >= int(m_tree.entries.size()))
        return;
    // The path is resolved through the tree, and then checked for existence and encoding.
    const tools::EntryDetails details =
        tools::DetailsOfPath(tools::ResolveEntryPath(m_tree, index));
    m_exists->setText(core::UiText(details.exists ? u"yes" : u"no"));
    m_encoding->setText(details.encoding);
}

void DialogVarIncludes::openEntry(int index)
{
    if (index < 0 || index >= int(m_tree.entries.size()))
        return;
    const QString path = tools::ResolveEntryPath(m_tree, index);
    // A local path opens at once, without a position, and entryOpened follows right away. An
    // address goes to the fetch worker, and entryOpened comes later from onFetched.
    if (!tools::IsUrlName(path)) {
        if (m_services.openAt)
            m_services.openAt(path, 0, 0, 0);
        emit entryOpened();
        return;
    }
    // An address is only read, on a worker: the window stays responsive meanwhile.
    const int codePage = ScriptCodePage(settings());
    m_fetch.start([path, codePage](tools::WorkContext<Fetched> &context) {
        const tools::UrlFetchResult got =
            tools::FetchUrl(path, {}, [&] { return context.stopRequested(); });
        // The fields are address, decoded text and error. An empty error is replaced by "?",
        // because onFetched treats an empty error as success.
        Fetched f{path, {}, {}};
        if (got.body)
            f.text = tools::DecodeFileBytes(*got.body, codePage, nullptr);
        else
            f.error = got.error.isEmpty() ? u"?"_qs : got.error;
        context.add(std::move(f));
    });
}

void DialogVarIncludes::onFetched(const Fetched &fetched)
{
    // A fetch counts as successful only when the error is empty; the text is then opened under its
    // address as the name.
    if (fetched.error.isEmpty()) {
        if (m_services.openText)
            m_services.openText(fetched.url, fetched.text);
    } else {
        showWarning(core::UiText(u"includes_url_cannot_open").arg(fetched.url, fetched.error));
    }
    // Emitted after a success or a failure alike.
    emit entryOpened();
}

QString DialogVarIncludes::copyFiles(const QString &target, bool onlyChecked)
{
    // Returns an empty string during a scan or before any tree exists. In every other case the
    // message text is returned, and a message box is shown only while the window is visible.
    if (m_scanning || m_tree.entries.empty())
        return {};
    const tools::CopyOutcome outcome = tools::CopyIncludedFiles(m_tree, target, onlyChecked);
    // When the target folder is not usable, no copy result is reported, only the request to choose
    // an existing folder.
    if (!outcome.targetOk) {
        const QString text = core::UiText(u"chooseexistingdir");
        if (isVisible())
            QMessageBox::warning(this, core::UiText(u"warning"), text);
        return text;
    }
    const QString text = tools::CopyMessage(outcome, target);
    if (isVisible())
        QMessageBox::information(this, u"OK"_qs, text);
    return text;
}

QString DialogVarIncludes::mergeFiles(const QString &target, bool onlyChecked)
{
    if (m_scanning || m_tree.entries.empty())
        return {};
    tools::IncludeScanOptions options(ScriptCodePage(settings()));
    QString error;
    const bool ok = tools::MergeIncludedFiles(m_tree, target, onlyChecked, options, &error);
    // Success reads "<target> written". A failure shows the merge error, or a fixed fallback text
    // when the error is empty.
    const QString text = ok ? target + u' ' + core::UiText(u"written")
                            : (error.isEmpty() ? u"Unknown File error occured"_qs : error);
    if (isVisible()) {
        if (ok)
            QMessageBox::information(this, u"OK"_qs, text);
        else
            QMessageBox::warning(this, u"Problem:"_qs, text);
    }
    return text;
}

} // namespace tovix::shell
