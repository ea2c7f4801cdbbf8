/*
 * A table model over icon numbers in which cell (r, c) stands for icon r * 33 + c. m_shown marks
 * which cells show an image, and m_pixmaps holds one pixmap per icon, cut from the theme's strip.
 * fillAll and search reset the model with a new row count and filter. setTheme only swaps the
 * pixmaps and signals a decoration change, so the selection and filter survive.
 */
#include "shell/icons/IconGridModel.h"

#include "shell/icons/IconImages.h"

namespace tovix::shell {

IconGridModel::IconGridModel(int theme, QObject *parent)
    : QAbstractTableModel(parent), m_theme(IconImages::clampTheme(theme))
{
    loadPixmaps();
}

void IconGridModel::loadPixmaps()
{
    const QImage &strip = IconImages::strip(m_theme);
    m_pixmaps.clear();
    m_pixmaps.reserve(kIconCount);
    // Image n starts at x = 21 * n; icon 31 covers x 651 to 671.
    for (int n = 0; n < kIconCount; ++n)
        m_pixmaps.push_back(QPixmap::fromImage(
            strip.copy(n * kIconImageWidth, 0, kIconImageWidth, kIconImageHeight)));
}

void IconGridModel::fillAll()
{
    beginResetModel();
    m_rows = kIconGridRows;
    // 38 rows of 33 make 1254 cells, one per icon, all shown.
    m_shown.assign(size_t(m_rows * kIconGridColumns), true);
    endResetModel();
}

void IconGridModel::search(const IconTable &table, const QString &lowerText)
{
    beginResetModel();
    m_rows = kIconGridSearchRows;
    // 41 rows make 1353 cells, so the loop also asks the table for names past the last icon. flags
    // and data still give nothing for cells 1254 and above: flags checks against kIconCount, and
    // there is no pixmap for them.
    m_shown.assign(size_t(m_rows * kIconGridColumns), false);
    for (int n = 0; n < m_rows * kIconGridColumns; ++n)
        m_shown[size_t(n)] = table.name(n).toLower().contains(lowerText);
    endResetModel();
}

void IconGridModel::setTheme(int theme)
{
    m_theme = IconImages::clampTheme(theme);
    loadPixmaps();
    // With no rows the index range would be invalid, so no signal is sent.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, kIconGridColumns - 1),
                         {Qt::DecorationRole});
}

int IconGridModel::iconOf(const QModelIndex &index)
{
    // An invalid index gives -1, which isShown rejects.
    return index.isValid() ? index.row() * kIconGridColumns + index.column() : -1;
}

bool IconGridModel::isShown(int icon) const
{
    return icon >= 0 && size_t(icon) < m_shown.size() && m_shown[size_t(icon)];
}

int IconGridModel::shownCount() const
{
    int n = 0;
    // Stops at kIconCount, so a search's cells past the last icon are not counted.
    for (int icon = 0; icon < int(m_shown.size()) && icon < kIconCount; ++icon)
        n += m_shown[size_t(icon)];
    return n;
}

int IconGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int IconGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kIconGridColumns;
}

Qt::ItemFlags IconGridModel::flags(const QModelIndex &index) const
{
    return isShown(iconOf(index)) && iconOf(index) < kIconCount
               ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
               : Qt::NoItemFlags;
}

QVariant IconGridModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DecorationRole)
        return {};
    const int icon = iconOf(index);
    if (!isShown(icon) || icon >= int(m_pixmaps.size()))
        return {};
    return m_pixmaps[size_t(icon)];
}

} // namespace tovix::shell
