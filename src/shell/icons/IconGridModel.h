// The picker's grid as a table model: 33 columns, cell (row r, column c) stands for icon
// r * 33 + c and shows that icon's image while it matches the search; the other cells are
// empty and can't be chosen. The view only shows what the model says; hover, choice and
// menus read the icon number back from the index.
#pragma once

#include "shell/icons/IconTable.h"

#include <QAbstractTableModel>
#include <QPixmap>

#include <vector>

namespace tovix::shell {

inline constexpr int kIconGridColumns = 33;
inline constexpr int kIconGridRows = 38;       // all icons: rows 0-37
inline constexpr int kIconGridSearchRows = 41; // a search fills rows 0-40

class IconGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit IconGridModel(int theme, QObject *parent = nullptr);

    // Every icon with its image, rows 0-37.
    void fillAll();
    // Rows 0-40: a cell shows its image when its icon's name, lower-cased, contains
    // lowerText (the empty text matches every icon); other cells stay empty.
    void search(const IconTable &table, const QString &lowerText);
    // Reloads the images from the other theme's strip; the cells keep their icons.
    void setTheme(int theme);
    int theme() const { return m_theme; }

    static int iconOf(const QModelIndex &index);
    bool isShown(int icon) const;
    int shownCount() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // A cell the search left empty is neither enabled nor selectable: it can't be chosen.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void loadPixmaps();

    int m_theme = 0;
    int m_rows = kIconGridRows;
    std::vector<bool> m_shown; // by icon number, for the cells of m_rows rows
    std::vector<QPixmap> m_pixmaps;
};

} // namespace tovix::shell
