// The editor view of one script: a QsciScintilla control in CR line-end mode.
//
// It holds the text (the document reads and writes it through ScriptTextSource), offers the
// line operations that other features use to change a script programmatically (each one
// undo step, the user's selection left where it was), handles every text change (the "*"
// of the title, dropping stale error marks, clearing the caption bar's message), pastes
// as plain text, and navigates between goto and label on double-click.
//
// This class is the only one that speaks to the control in its raw messages; everything else
// (colouring, error marks, the editing aids) uses the named methods below. Text goes in and
// out with its length, so a zero byte in a script is text like any other.
//
// Keys: ViewKeys leaves to the window every key that the command table owns.
//
// Positions: "position" means a byte offset of the control (UTF-8); lines are 0-based;
// lineText and the line operations count UTF-16 code units within a line. TextPositions
// converts between the two.
#pragma once

#include "core/ScriptDocument.h"

#include <Qsci/qsciscintilla.h>

#include <QFont>

class QTimer;

namespace tovix::shell {

class DebugMarks;
class ErrorMarks;
class ShellSettings;
class CallDescriptions;
class ViewColouring;
class ViewKeys;

// How one style of the control looks.
struct StyleLook
{
    QString face;
    int sizeTimes100 = 900; // points x 100
    bool bold = false;
    bool italic = false;
    QColor fore = Qt::black;
};

class EditorView : public QsciScintilla, public core::ScriptTextSource
{
    Q_OBJECT
public:
    // calls: the call descriptions of the window's views (null: colouring without them).
    explicit EditorView(ShellSettings &settings, CallDescriptions *calls = nullptr,
                        QWidget *parent = nullptr);
    ~EditorView() override;

    // ScriptTextSource: the whole text with CR line ends, zero bytes included; setText loads
    // without undo record and leaves the view unmodified.
    QString text() const override;
    void setText(const QString &text) override;
    QString selectedText() const;

    // Line operations (0-based lines). Each is one undo step and recolours the line.
    void AppendText(const QString &text);
    void InsertLineAt(int line, const QString &text);
    void ReplaceLine(int line, const QString &text);
    void DeleteLine(int line);
    void RecolourLine(int line);
    // Inserts at the start of the selection (the selection itself stays), one undo step.
    void InsertAtCaret(const QString &text);

    int lineCount() const;
    QString lineText(int line) const; // without its line break
    void GotoLine(int line1);         // caret to the start of a 1-based line
    int caretLine() const;            // 0-based

    // Positions of the control (bytes).
    long textLength() const;
    long lineStart(int line) const;
    long lineEnd(int line) const; // before the line break
    int lineOfPosition(long position) const;
    long caretPosition() const;
    long selectionStart() const; // start <= end
    long selectionEnd() const;
    void selectPositions(long anchor, long caret);
    void moveCaretTo(long position);
    void scrollCaretIntoView();
    // Replaces the bytes from..to by text (line ends made CR). Not grouped: callers that
    // make several replacements group them with beginUndoAction / endUndoAction.
    void replacePositions(long from, long to, const QString &text);
    // Viewport coordinates of a position's top-left corner, and the other way round.
    QPoint pointOfPosition(long position) const;
    long positionAtPoint(const QPoint &viewportPoint) const;
    int lineHeight(int line) const;
    // The screen point just below the caret (where a popup of the caret opens).
    QPoint caretGlobalPos() const;
    // The first document line on screen and how many lines fit into the window.
    int firstVisibleDocumentLine() const;
    int visibleLineCount() const;

    // Styles and indicators (never in the undo history, never modifying). Every style is
    // drawn on the view's paper colour.
    void defineStyle(int style, const StyleLook &look);
    void setPaperColour(const QColor &colour);
    QColor paperColour() const { return m_paper; }
    void defineSquiggle(int indicator, const QColor &colour);
    void startStyling(long position);
    void setStyling(long length, int style); // the next `length` bytes, from the last start
    int styleAt(long position) const;
    void fillIndicator(int indicator, long from, long length);
    void clearIndicator(int indicator, long from, long length);
    bool hasIndicator(int indicator, long position) const;

    // The line-number margin: shown or not, in this font; its width follows the digits of
    // the line count.
    void setLineNumberMargin(bool shown, const QFont &font);
    int lineNumberMarginWidth() const { return marginWidth(0); }

    // A short message at a screen point, hidden after ms milliseconds, on a click in the
    // view or when the view loses the focus.
    void ShowViewTip(const QString &text, const QPoint &globalPos, int ms);
    void HideViewTip();

    // Undo and redo one step, then recolour the visible lines.
    void undoStep();
    void redoStep();

    ViewColouring &colouring() { return *m_colouring; }
    ErrorMarks &errors() { return *m_errors; }
    DebugMarks &debugMarks() { return *m_debugMarks; }
    ShellSettings &settings() { return m_settings; }

    // The document shown; set by the owner. Null for a bare view (tests).
    void setScriptDocument(core::ScriptDocument *document) { m_document = document; }
    core::ScriptDocument *scriptDocument() const { return m_document; }

    // Applies the font, margin and wrapping settings (after the font or wrap commands).
    void applyViewSettings();

    // Text the paste command inserts for a clipboard text: plain, en spaces as blanks, CR
    // line ends.
    static QString cleanPastedText(const QString &clipboardText);
    // LF and CR LF become CR: the control's line end.
    static QString toControlLineEnds(const QString &text);

    // The line that a goto/label line on this line jumps to, or -1.
    int jumpTarget(int line) const;

public slots:
    void paste() override;
    void undo() override { undoStep(); }
    void redo() override { redoStep(); }

signals:
    // A change of the text by the user or a command (never by colouring).
    void textEdited();
    // Double-click on a line that names a file: the resolved path to open.
    void openReferencedFile(const QString &path);
    // The context menu was asked for at a global position.
    void contextMenuWanted(const QPoint &globalPos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void onTextChanged(int changedLine); // 0-based: where the insertion or deletion began
    void settleScrollWidth();
    void fitLineNumberMargin();
    QString textBetween(long from, long to) const;
    // One undo step; the changed line counts as the edited line for the change handling.
    void replaceRange(long from, long to, const QString &text);

    ShellSettings &m_settings;
    core::ScriptDocument *m_document = nullptr;
    ViewColouring *m_colouring = nullptr;
    ErrorMarks *m_errors = nullptr;
    DebugMarks *m_debugMarks = nullptr;
    QTimer *m_settleTimer = nullptr;
    ViewKeys *m_keys = nullptr;
    QFont m_marginFont;
    QColor m_paper = Qt::white;
    bool m_lineNumbers = false;
    int m_marginDigits = 0;
    int m_lineCountAtChange = 1;
    bool m_loading = false;
};

} // namespace tovix::shell
