// The commands that act on the active editor view: clipboard, undo and redo, select all,
// Go to Line, word wrapping, the six system-variable insertions, and the view-wide toggles
// and choices of colouring (colouring on/off, line numbers, presets, the nine colours, the
// font).
#pragma once

#include "shell/base/FeatureContext.h"

#include <QObject>

namespace tovix::shell {

class EditorView;

class EditCommands : public QObject
{
    Q_OBJECT
public:
    explicit EditCommands(const FeatureContext &context);

    // Applies a changed setting to every open view (styles, margin, wrapping).
    void applyToAllViews();
    void recolourAllViews();
    // Stores the preset, updates the ribbon's preset button and recolours every view.
    void choosePreset(int preset);
    void toggleColouring();
    void toggleLineNumbers();
    void toggleWordWrap();
    // The ribbon's preset button shows the current preset's name.
    void updatePresetCaption();

private:
    void install();
    void chooseColour(int command);
    void chooseFont();
    void gotoLine();
    EditorView *view() const;

    FeatureContext m_context;
    ShellSettings &m_settings;
};

} // namespace tovix::shell
