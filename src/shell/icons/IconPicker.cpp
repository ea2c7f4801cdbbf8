/*
 * A tool window for browsing icons in an IconGridModel grid, with a search line, a show-all
 * button, a theme choice and a read-only line for the hovered icon. A hover or click maps the cell
 * back to its icon number and, if that icon is shown, reads its code and name from the icon table
 * loaded for the interface language. In Choose mode a double click hands the code's two middle
 * characters to the chosen callback. In Insert mode it replaces an icon in the active editor view
 * or inserts the code, and a context menu adds a push-button snippet. Most actions end by closing
 * the window, which deletes itself.
 */
#include "shell/icons/IconPicker.h"

#include "core/Settings.h"
#include "core/UiText.h"
#include "shell/base/ShellSettings.h"
#include "shell/frame/IconFactory.h"
#include "shell/icons/IconGridModel.h"
#include "shell/icons/IconImages.h"
#include "shell/icons/IconReplace.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tovix::shell {
namespace {

constexpr int kCellWidth = 25;  // pixels: the 21-pixel image and a gap
constexpr int kCellHeight = 20; // pixels: the 16-pixel image and a gap

// A text of the table, or the window's own English text where the table has none.
QString textOr(QStringView key, const QString &fallback)
{
    const QString text = core::UiText(key);
    // A text equal to its own key counts as missing, just like an empty one.
    return text == key || text.isEmpty() ? fallback : text;
}

} // namespace

IconPicker::IconPicker(ShellSettings &settings, ToolWindows &registry, IconPickerMode mode,
                       IconPickerActions actions)
    : ToolWindow(settings, registry, {QStringLiteral("IconPicker"), QSize(900, 880)}), m_mode(mode),
      m_actions(std::move(actions))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(core::UiText(u"title_dlg_icon_picker"));
    setWindowIcon(commandIcon("inserticon"));
    // Without a report callback, messages appear as prompts over this window.
    if (!m_actions.report) {
        m_actions.report = [this](const QString &text, PromptIcon icon) {
            showPrompt({this, QString(), text, icon, PromptButtons::Ok});
        };
    }

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("iconSearch")); // 1131
    auto *searchButton =
        new QPushButton(textOr(u"button_iconpicker_search", QStringLiteral("Search")), this);
    searchButton->setObjectName(QStringLiteral("iconSearchButton")); // 1132
    searchButton->setDefault(true);                                  // Enter searches
    auto *showAllButton =
        new QPushButton(textOr(u"button_iconpicker_showall", QStringLiteral("Show all")), this);
    showAllButton->setObjectName(QStringLiteral("iconShowAll")); // 1078
    // Auto-default off, so focusing this button doesn't take Enter away from the search.
    showAllButton->setAutoDefault(false);
    m_theme = new QComboBox(this); // 1136
    m_theme->addItems(IconImages::themeNames());
    m_hover = new QLineEdit(this); // 1005
    m_hover->setReadOnly(true);

    // The stored theme is clamped once, so the combo box and the model start on the same number.
    const int theme = IconImages::clampTheme(settings.number(core::setting::kIconPickTheme));
    m_theme->setCurrentIndex(theme);
    m_model = new IconGridModel(theme, this);
    m_model->fillAll();

    m_view = new QTableView(this);
    m_view->setModel(m_model);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setMinimumSectionSize(kCellWidth);
    m_view->horizontalHeader()->setDefaultSectionSize(kCellWidth);
    m_view->verticalHeader()->setMinimumSectionSize(kCellHeight);
    m_view->verticalHeader()->setDefaultSectionSize(kCellHeight);
    m_view->setShowGrid(false);
    m_view->setIconSize(QSize(kIconImageWidth, kIconImageHeight));
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse tracking makes the view emit entered on plain hover, without a button pressed.
    m_view->setMouseTracking(true);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *top = new QHBoxLayout;
    top->addWidget(m_search, 1);
    top->addWidget(searchButton);
    top->addWidget(showAllButton);
    top->addWidget(m_theme);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_hover);
    layout->addWidget(m_view, 1);

    connect(searchButton, &QPushButton::clicked, this, &IconPicker::search);
    connect(showAllButton, &QPushButton::clicked, this, &IconPicker::showAll);
    // activated fires only on a user's choice, not on the setCurrentIndex above, so opening the
    // window doesn't rewrite the setting.
    connect(m_theme, &QComboBox::activated, this, &IconPicker::changeTheme);
    connect(m_view, &QTableView::entered, this,
            [this](const QModelIndex &i) { showIconLine(IconGridModel::iconOf(i)); });
    connect(m_view, &QTableView::clicked, this,
            [this](const QModelIndex &i) { showIconLine(IconGridModel::iconOf(i)); });
    connect(m_view, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { chooseIcon(IconGridModel::iconOf(i)); });
    connect(m_view, &QWidget::customContextMenuRequested, this, &IconPicker::openContextMenu);

    // The table last: its messages show over a window that already has its grid.
    m_table =
        LoadIconTableForLanguage(settings.number(core::setting::kAppLanguage), m_actions.report);
}

IconPicker::~IconPicker() = default;

bool IconPicker::choosable(int icon) const
{
    // The range check keeps a search's cells past the last icon from ever being choosable.
    return m_model->isShown(icon) && icon < kIconCount;
}

void IconPicker::showIconLine(int icon)
{
    if (!choosable(icon))
        return;
    m_hover->setText(m_table.code(icon) + u'\t' + m_table.name(icon));
}

void IconPicker::chooseIcon(int icon)
{
    if (!choosable(icon))
        return; // an empty cell: nothing to choose, the window stays
    const QString code = m_table.code(icon);
    if (m_mode == IconPickerMode::Choose) {
        // Only the two middle characters are passed, e.g. '0' and 'V' for a code "@0V@".
        if (code.size() == 4 && m_actions.chosen)
            m_actions.chosen(code[1], code[2]);
        close(); // also for a cell without a valid code
        return;
    }
    if (code.size() != 4)
        return;
    EditorView *view = m_actions.activeView ? m_actions.activeView() : nullptr;
    // The whole four-character code is inserted instead when there is no view or ReplaceIcon
    // returns false.
    if (!ReplaceIcon(view, QStringView(code).mid(1, 2)) && m_actions.insertText)
        m_actions.insertText(code);
    close();
}

void IconPicker::insertPushbutton(int icon)
{
    const QString code = m_table.code(icon);
    if (!choosable(icon) || code.size() != 4)
        return;
    if (m_actions.insertText)
        m_actions.insertText(QStringLiteral("Pushbutton (row,column) \"@") + code.mid(1, 2) +
                             QStringLiteral("\\Qquickinfo@text\" \"fcode\" process=\"...\"  // "
                                            "or: (toolbar)"));
    close();
}

void IconPicker::replaceIcon(int icon)
{
    const QString code = m_table.code(icon);
    if (!choosable(icon) || code.size() != 4)
        return;
    EditorView *view = m_actions.activeView ? m_actions.activeView() : nullptr;
    // If nothing was replaced, the window stays open.
    if (ReplaceIcon(view, QStringView(code).mid(1, 2)))
        close();
}

void IconPicker::search()
{
    // Lower-cased here because the model compares against lower-cased names.
    m_model->search(m_table, m_search->text().toLower());
}

void IconPicker::showAll()
{
    // Show all runs an empty search rather than fillAll. The grid then has the search's 41 rows,
    // and every cell matches the empty text.
    m_search->clear();
    search();
}

void IconPicker::changeTheme(int theme)
{
    // Stored clamped; the model clamps the raw number again itself.
    settings().writeNumber(core::setting::kIconPickTheme, IconImages::clampTheme(theme));
    m_model->setTheme(theme);
}

void IconPicker::openContextMenu(const QPoint &pos)
{
    // Only Insert mode has a context menu.
    if (m_mode != IconPickerMode::Insert)
        return;
    const QModelIndex index = m_view->indexAt(pos);
    const int icon = IconGridModel::iconOf(index);
    if (!choosable(icon))
        return;
    QMenu menu(this); // menu 303
    menu.addAction(textOr(u"menu_id_35380", QStringLiteral("Insert Icon-Guid")), this,
                   [this, icon] { chooseIcon(icon); });
    menu.addAction(textOr(u"menu_id_35381", QStringLiteral("Insert Pushbutton")), this,
                   [this, icon] { insertPushbutton(icon); });
    menu.addAction(textOr(u"menu_id_35382", QStringLiteral("Replace Icon")), this,
                   [this, icon] { replaceIcon(icon); });
    // For a scroll area the requested position is in viewport coordinates, which is what indexAt
    // takes and why the viewport maps it to the screen.
    menu.exec(m_view->viewport()->mapToGlobal(pos));
}

} // namespace tovix::shell
