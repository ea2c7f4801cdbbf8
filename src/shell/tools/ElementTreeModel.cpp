/*
 * Presents element records as a tree under one top node: a node per category, a node per keyword
 * beneath it, and one leaf per record under its keyword. Nodes live in the flat vector m_nodes,
 * and each QModelIndex's internal id is its node's position; every node stores its parent, its row
 * among its siblings and its children, so index, parent and rowCount are plain lookups. rebuild
 * replaces all nodes inside a model reset.
 */
#include "shell/tools/ElementTreeModel.h"

#include "core/UiText.h"
#include "shell/tools/ToolWindowHelpers.h"

namespace tovix::shell {
namespace {

// An entry's image, with another one while it is selected.
QIcon entryImage(int normal, int selected)
{
    QIcon icon;
    // Each icon carries 16 and 32 pixel images for both the normal and the selected mode.
    for (int size : {16, 32}) {
        icon.addPixmap(ToolImage(ToolImageList::Elements, normal).pixmap(size), QIcon::Normal);
        icon.addPixmap(ToolImage(ToolImageList::Elements, selected).pixmap(size), QIcon::Selected);
    }
    return icon;
}

} // namespace

ElementTreeModel::ElementTreeModel(QObject *parent)
    : QAbstractItemModel(parent), m_element(entryImage(0, 1)), m_filled(entryImage(2, 3)),
      m_empty(entryImage(0, 0))
{
    // Even with no records the model holds the top node and every category and keyword node.
    rebuild({});
}

int ElementTreeModel::add(int parent, QString text, tools::ElementSelection stands)
{
    const int node = int(m_nodes.size());
    Node n;
    n.text = std::move(text);
    n.parent = parent;
    n.stands = stands;
    if (parent >= 0) {
        // Children are appended in order, so a node's row equals its position in its parent's
        // children.
        n.row = int(m_nodes[size_t(parent)].children.size());
        m_nodes[size_t(parent)].children.push_back(node);
    }
    m_nodes.push_back(std::move(n));
    return node;
}

void ElementTreeModel::rebuild(const std::vector<tools::ElementRecord> &records)
{
    beginResetModel();
    m_nodes.clear();
    // The top node is always node 0, which parent() relies on.
    const int top = add(-1, core::UiText(u"treeofelements_all_elements"), {});
    const auto &categories = tools::ElementCategories();
    std::vector<std::vector<int>> keywordNodes(categories.size());
    for (int c = 0; c < int(categories.size()); ++c) {
        // stands holds category, keyword and record indexes, -1 for levels below the node:
        // category 2 is {2, -1, -1}, its keyword 0 is {2, 0, -1}.
        const int category = add(top, core::UiText(categories[size_t(c)].key), {c, -1, -1});
        for (int k = 0; k < int(categories[size_t(c)].keywords.size()); ++k)
            keywordNodes[size_t(c)].push_back(
                add(category, categories[size_t(c)].keywords[k], {c, k, -1}));
    }
    for (int i = 0; i < int(records.size()); ++i) {
        const tools::ElementRecord &r = records[size_t(i)];
        // Records whose category or keyword index is out of range are skipped, but i stays the
        // record's position in records, so later leaves keep their own indexes.
        if (r.category < 0 || size_t(r.category) >= keywordNodes.size() || r.keywordIndex < 0 ||
            size_t(r.keywordIndex) >= keywordNodes[size_t(r.category)].size())
            continue;
        const int keyword = keywordNodes[size_t(r.category)][size_t(r.keywordIndex)];
        add(keyword, r.keyword, {r.category, r.keywordIndex, i});
        // The keyword and its category are marked filled; the top node never is.
        m_nodes[size_t(keyword)].filled = true;
        m_nodes[size_t(m_nodes[size_t(keyword)].parent)].filled = true;
    }
    endResetModel();
}

tools::ElementSelection ElementTreeModel::selection(const QModelIndex &index) const
{
    const int node = nodeOf(index);
    return node >= 0 ? m_nodes[size_t(node)].stands : tools::ElementSelection{};
}

int ElementTreeModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    const auto node = qsizetype(index.internalId());
    return node >= 0 && size_t(node) < m_nodes.size() ? int(node) : -1;
}

QModelIndex ElementTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 && !m_nodes.empty() ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    const int p = nodeOf(parent);
    if (p < 0 || size_t(row) >= m_nodes[size_t(p)].children.size())
        return {};
    return createIndex(row, 0, quintptr(m_nodes[size_t(p)].children[size_t(row)]));
}

QModelIndex ElementTreeModel::parent(const QModelIndex &child) const
{
    const int node = nodeOf(child);
    // Node 0 and invalid indexes have no parent.
    if (node <= 0)
        return {};
    const int p = m_nodes[size_t(node)].parent;
    return createIndex(m_nodes[size_t(p)].row, 0, quintptr(p));
}

int ElementTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_nodes.empty() ? 0 : 1;
    if (parent.column() != 0)
        return 0;
    const int node = nodeOf(parent);
    return node >= 0 ? int(m_nodes[size_t(node)].children.size()) : 0;
}

int ElementTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ElementTreeModel::data(const QModelIndex &index, int role) const
{
    const int node = nodeOf(index);
    if (node < 0)
        return {};
    const Node &n = m_nodes[size_t(node)];
    if (role == Qt::DisplayRole)
        return n.text;
    if (role == Qt::DecorationRole) {
        // Record leaves always show the element image; other nodes show the filled image only when
        // they hold records.
        if (n.stands.record >= 0)
            return m_element;
        return n.filled ? m_filled : m_empty;
    }
    return {};
}

} // namespace tovix::shell
