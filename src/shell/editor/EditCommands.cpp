/*
 * Connects edit and appearance commands to handlers in the command registry. Commands that need a
 * text view go through a wrapper that does nothing when no view is active. Appearance commands
 * write shell settings; for colours, presets and the font the views follow those writes, while the
 * toggles push their change to every open view at once. Checked states and the preset button
 * caption are set from the stored settings at construction.
 */
#include "shell/editor/EditCommands.h"

#include "core/Settings.h"
#include "core/Startup.h"
#include "core/UiText.h"
#include "shell/base/ShellSettings.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/DialogGotoLine.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/FindReplaceDialog.h"
#include "shell/editor/ViewColouring.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"

#include <QAction>
#include <QColorDialog>
#include <QFontDialog>

namespace tovix::shell {
namespace {

// Pairs a colour command with the setting that stores its colour.
struct ColourCommand
{
    int command;
    QStringView setting;
};

// The order here is the order of the colour dialog's custom colour slots 0 to 8.
const ColourCommand kColourCommands[] = {
    {cmd::ColorText, core::setting::kColorStandard},
    {cmd::ColorString, core::setting::kColorQuotes},
    {cmd::ColorKeyword, core::setting::kColorKeyword},
    {cmd::ColorOptions, core::setting::kColorOption},
    {cmd::ColorComment, core::setting::kColorComment},
    {cmd::ColorIfElseEndif, core::setting::kColorIf},
    {cmd::ColorScreen, core::setting::kColorScreen},
    {cmd::ColorSquareBrackets, core::setting::kColorSquareBracket},
    {cmd::ColorRoundBrackets, core::setting::kColorRoundBracket},
};

// A stored colour keeps red in the low byte, then green, then blue; 0x00FF8040 gives RGB 64, 128,
// 255.
QColor fromColorRef(quint32 ref)
{
    return QColor(int(ref & 0xff), int((ref >> 8) & 0xff), int((ref >> 16) & 0xff));
}

// The reverse of fromColorRef, packed by the core helper.
quint32 toColorRef(const QColor &c)
{
    return core::colorRef(quint32(c.red()), quint32(c.green()), quint32(c.blue()));
}

struct InsertCommand
{
    int command;
    const char16_t *text;
};

// Each command inserts its fixed text at the caret, replacing nothing.
const InsertCommand kInsertCommands[] = {
    {cmd::InsertClient, u"&client"},
    {cmd::InsertDatabase, u"&database"},
    {cmd::InsertUser, u"&user"},
    {cmd::InsertWinUser, u"&winuser"},
    {cmd::InsertWindowSizeX, u"&V[_windowsize_x]"},
    {cmd::InsertWindowSizeY, u"&V[_windowsize_y]"},
};

} // namespace

EditCommands::EditCommands(const FeatureContext &context)
    : QObject(&context.window), m_context(context), m_settings(context.settings)
{
    // The handlers and checked states must exist before the caption update reads the preset
    // actions.
    install();
    updatePresetCaption();
}

EditorView *EditCommands::view() const
{
    // Null while no script view is active; every caller checks it.
    return m_context.documents.activeView();
}

void EditCommands::install()
{
    CommandRegistry &c = m_context.commands;
    // Wraps a view action in a handler that looks up the active view on each call, so a handler
    // never holds a stale view and does nothing without one.
    auto onView = [this](auto fn) {
        return [this, fn] {
            if (EditorView *v = view())
                fn(v);
        };
    };
    c.setHandler(cmd::EditUndo, onView([](EditorView *v) { v->undoStep(); }));
    c.setHandler(cmd::EditRedo, onView([](EditorView *v) { v->redoStep(); }));
    c.setHandler(cmd::EditCut, onView([](EditorView *v) { v->cut(); }));
    c.setHandler(cmd::EditCopy, onView([](EditorView *v) { v->copy(); }));
    c.setHandler(cmd::EditPaste, onView([](EditorView *v) { v->paste(); }));
    c.setHandler(cmd::EditSelectAll, onView([](EditorView *v) { v->selectAll(true); }));
    c.setHandler(cmd::GotoLine, [this] { gotoLine(); });
    c.setHandler(cmd::EditFind, onView([this](EditorView *v) {
                     FindReplaceDialog::open(*v, m_context.documents, false);
                 }));
    c.setHandler(cmd::EditReplace, onView([this](EditorView *v) {
                     FindReplaceDialog::open(*v, m_context.documents, true);
                 }));
    for (const InsertCommand &ic : kInsertCommands) {
        // The text is copied into the handler, so the table's pointers are read only here.
        const QString text = QString::fromUtf16(ic.text);
        c.setHandler(ic.command, onView([text](EditorView *v) { v->InsertAtCaret(text); }));
    }
    // The view's own keys go to the same commands.
    for (int id : {cmd::GotoLine, cmd::EditFind, cmd::EditReplace})
        m_context.window.addAction(c.action(id));

    c.setHandler(cmd::WordWrap, [this] { toggleWordWrap(); });
    c.setHandler(cmd::Coloring, [this] { toggleColouring(); });
    c.setHandler(cmd::DisplayLineNumbers, [this] { toggleLineNumbers(); });
    c.setHandler(cmd::PresetStandard, [this] { choosePreset(0); });
    c.setHandler(cmd::PresetPresentation, [this] { choosePreset(1); });
    c.setHandler(cmd::PresetUserDefined, [this] { choosePreset(2); });
    for (const ColourCommand &cc : kColourCommands) {
        const int id = cc.command;
        // The id is captured by value; chooseColour looks the setting up again from it.
        c.setHandler(id, [this, id] { chooseColour(id); });
    }
    c.setHandler(cmd::ChooseFont, [this] { chooseFont(); });

    // Checked states start from the stored settings, where any non-zero number counts as on.
    c.setChecked(cmd::WordWrap, m_settings.number(core::setting::kWordWrapping) != 0);
    c.setChecked(cmd::Coloring, m_settings.number(core::setting::kColoring) != 0);
    c.setChecked(cmd::DisplayLineNumbers,
                 m_settings.number(core::setting::kDisplayLineNumbers) != 0);
}

void EditCommands::applyToAllViews()
{
    for (ScriptSession *s : m_context.documents.sessions()) {
        for (EditorView *v : s->views())
            v->applyViewSettings();
    }
}

void EditCommands::recolourAllViews()
{
    for (ScriptSession *s : m_context.documents.sessions()) {
        for (EditorView *v : s->views()) {
            v->colouring().applyStyles();
            v->colouring().RecolourDocument();
        }
    }
}

void EditCommands::updatePresetCaption()
{
    // When the preset has no name key, the button keeps its caption, while the three check marks
    // below are still updated.
    const auto key =
        core::presetNameKey(quint32(m_settings.number(core::setting::kColoringPreset)));
    if (key)
        m_context.commands.action(cmd::PresetsMenu)->setText(core::UiText(*key));
    const int preset = m_settings.number(core::setting::kColoringPreset);
    m_context.commands.setChecked(cmd::PresetStandard, preset == 0);
    m_context.commands.setChecked(cmd::PresetPresentation, preset == 1);
    m_context.commands.setChecked(cmd::PresetUserDefined, preset == 2);
}

void EditCommands::choosePreset(int preset)
{
    m_settings.writeNumber(core::setting::kColoringPreset, preset); // the views follow
    updatePresetCaption();
}

void EditCommands::toggleColouring()
{
    // The new state is the opposite of the stored one: a stored 0 turns colouring on.
    const bool on = m_settings.number(core::setting::kColoring) == 0;
    m_settings.writeNumber(core::setting::kColoring, on ? 1 : 0);
    m_context.commands.setChecked(cmd::Coloring, on);
    for (ScriptSession *s : m_context.documents.sessions()) {
        for (EditorView *v : s->views()) {
            // Turning colouring on recolours each whole document; turning it off makes the text
            // plain.
            if (on)
                v->colouring().RecolourDocument();
            else
                v->colouring().makePlain();
        }
    }
}

void EditCommands::toggleLineNumbers()
{
    const bool on = m_settings.number(core::setting::kDisplayLineNumbers) == 0;
    m_settings.writeNumber(core::setting::kDisplayLineNumbers, on ? 1 : 0);
    m_context.commands.setChecked(cmd::DisplayLineNumbers, on);
    applyToAllViews();
}

void EditCommands::toggleWordWrap()
{
    const bool on = m_settings.number(core::setting::kWordWrapping) == 0;
    m_settings.writeNumber(core::setting::kWordWrapping, on ? 1 : 0);
    m_context.commands.setChecked(cmd::WordWrap, on);
    applyToAllViews();
}

void EditCommands::chooseColour(int command)
{
    for (const ColourCommand &cc : kColourCommands) {
        if (cc.command != command)
            continue;
        // The nine colour settings are the dialog's custom colours.
        for (int i = 0; i < int(std::size(kColourCommands)); ++i)
            QColorDialog::setCustomColor(
                i, fromColorRef(quint32(m_settings.number(kColourCommands[i].setting))));
        const QColor chosen =
            QColorDialog::getColor(fromColorRef(quint32(m_settings.number(cc.setting))),
                                   &m_context.window, m_context.commands.action(command)->text());
        // A cancelled dialog gives an invalid colour, and the setting stays as it was.
        if (!chosen.isValid())
            return;
        m_settings.writeNumber(cc.setting, int(toColorRef(chosen))); // the views follow
        return;
    }
}

void EditCommands::chooseFont()
{
    QFont current(m_settings.text(core::setting::kFontFacename));
    // Stored heights below 6 pixels open the dialog at 6.
    current.setPixelSize(std::max(6, m_settings.number(core::setting::kFontHeight)));
    current.setBold(m_settings.number(core::setting::kFontWeight) >= 700);
    current.setItalic(m_settings.number(core::setting::kFontItalic) != 0);
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, current, &m_context.window,
                                        m_context.commands.action(cmd::ChooseFont)->text(),
                                        QFontDialog::MonospacedFonts);
    if (!ok)
        return;
    // FontHeight is stored in pixels.
    const int pixels =
        chosen.pixelSize() > 0 ? chosen.pixelSize() : int(chosen.pointSizeF() * 96.0 / 72.0 + 0.5);
    m_settings.writeText(core::setting::kFontFacename, chosen.family());
    m_settings.writeNumber(core::setting::kFontHeight, pixels);
    // A width of 0 leaves the character width to the face and height.
    m_settings.writeNumber(core::setting::kFontWidth, 0);
    // Weight is written as 700 or 400 only, matching the bold test above that treats 700 and up as
    // bold.
    m_settings.writeNumber(core::setting::kFontWeight, chosen.bold() ? 700 : 400);
    m_settings.writeNumber(core::setting::kFontItalic, chosen.italic() ? 1 : 0);
}

void EditCommands::gotoLine()
{
    EditorView *v = view();
    if (!v)
        return;
    // A cancelled dialog changes nothing; otherwise the 1-based line goes to the view, which
    // clamps it.
    if (const std::optional<int> line = DialogGotoLine::ask(v->lineCount(), &m_context.window))
        v->GotoLine(*line);
}

} // namespace tovix::shell
