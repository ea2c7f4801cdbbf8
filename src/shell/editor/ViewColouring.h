// Applies the colouring of the language services to one editor view.
//
// The pure colouring function returns runs per line in UTF-16 columns; this adapter turns
// them into the control's styles and the wavy-underline indicator (both outside the undo
// history and without touching the modified flag). It also owns the styles: the nine colour
// classes by preset or user colours, the bold rule, the editor font and the line-number
// margin. A whole-text recolour of a long script runs in slices on the event loop, so the
// window never freezes; what is visible is coloured first.
#pragma once

#include "language/Colouring.h"
#include "language/helpcollect.h"

#include <QColor>
#include <QObject>

#include <memory>

class QTimer;

namespace tovix::shell {

class EditorView;

// Style numbers of the control, by colour class.
inline int styleOf(language::ColourClass c)
{
    return int(c);
}
inline constexpr int kErrorIndicator = 8;

// Call descriptions shared by the views of one window, filled outside the keystroke path.
// The application makes one per window and hands it to the documents.
class CallDescriptions : public QObject
{
    Q_OBJECT
public:
    // Not owned; asked for every call the colouring wants described.
    explicit CallDescriptions(language::CallDescriber &describer) : m_describer(describer) {}
    language::CallDescriptionCache &cache() { return m_cache; }
    // Asks the describer about the texts colouring wanted, later on the event loop.
    void scheduleRequests();
    // The link reconnected: ask again.
    void reset();

signals:
    // New answers arrived; views recolour their call lines.
    void answersArrived();

private:
    void requestNow();

    language::CallDescriptionCache m_cache;
    language::CallDescriber &m_describer;
    bool m_scheduled = false;
};

class ViewColouring : public QObject
{
    Q_OBJECT
public:
    // calls: shared with the window's other views; null colours without call descriptions.
    ViewColouring(EditorView &view, CallDescriptions *calls);

    // Reads colours, preset, font and line-number settings and sets the styles and margin.
    void applyStyles();
    // Colouring on or off for all views ("Tovix Editor.Coloring") and for this view.
    bool active() const;

    void ColourLines(int first, int last);
    void ColourCaretBlock(int line);
    void RecolourDocument();
    void ColourVisibleLines();
    // Turning colouring off returns the text to plain.
    void makePlain();
    // Removes the wavy underline from a byte position to the end.
    void clearUnderlineFrom(long position);
    bool recolourPending() const;

    // Colours of the classes under the current settings, as 0xRRGGBB.
    static QRgb classColour(int preset, language::ColourClass c, quint32 userColorRef);

private:
    void applyLines(const std::vector<language::LineColours> &lines);
    void colourSlice();

    EditorView &m_view;
    CallDescriptions *m_calls = nullptr;
    language::helpcollect m_catalogue; // each view keeps its own
    std::unique_ptr<language::ColourKeywords> m_keywords;
    QTimer *m_sliceTimer = nullptr;
    int m_nextSliceLine = -1;
    int m_lineCount = 0;
};

} // namespace tovix::shell
