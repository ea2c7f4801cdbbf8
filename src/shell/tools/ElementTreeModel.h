// The tree of the tree of elements window as a model: "all elements" at the top, the eight
// categories below it, their keywords below each, and below each keyword the statements
// found for it (one entry per record, in the order of the records).
//
// Each entry knows what it stands for (ElementSelection: category, keyword, record; -1
// where it stands for none). Images: a statement shows image 0 (1 while selected); a keyword
// or category that received statements image 2 (3 while selected); the others image 0.
#pragma once

#include "tools/ElementRecords.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <vector>

namespace tovix::shell {

class ElementTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit ElementTreeModel(QObject *parent = nullptr);

    // Builds the tree anew over these records (their indexes become the entries' records;
    // every record must belong to a category).
    void rebuild(const std::vector<tools::ElementRecord> &records);
    // What an entry stands for (all -1 for none).
    tools::ElementSelection selection(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Node
    {
        QString text;
        int parent = -1; // node index; -1 for the top
        int row = 0;     // among its parent's children
        std::vector<int> children;
        tools::ElementSelection stands;
        bool filled = false; // a keyword or category with statements below it
    };
    int add(int parent, QString text, tools::ElementSelection stands);
    int nodeOf(const QModelIndex &index) const; // -1 for the invisible root

    std::vector<Node> m_nodes; // node 0 is "all elements"
    QIcon m_element, m_filled, m_empty;
};

} // namespace tovix::shell
