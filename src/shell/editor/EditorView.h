// The editor view of one script: a QsciScintilla control in CR line-end mode.
//
// It holds the text (the document reads and writes it through ScriptTextSource), offers the
// line operations that other features use to change a script programmatically (each one
// undo step, the user's selection left where it was), handles every text change (the "*"
// of the title, dropping stale error marks, clearing the caption bar's message), pastes
// as plain text, and navigates between goto and label on double-click.
//
// Positions: QScintilla's API counts UTF-8 bytes; everything this class offers counts lines
// (0-based) and UTF-16 code units within a line. TextPositions converts between the two.
#pragma once

#include "core/ScriptDocument.h"

#include <Qsci/qsciscintilla.h>

#include <QPointer>

class QTimer;

namespace tovix::shell {

class ErrorMarks;
class ShellSettings;
class ViewColouring;

class EditorView : public QsciScintilla, public core::ScriptTextSource
{
    Q_OBJECT
public:
    explicit EditorView(ShellSettings &settings, QWidget *parent = nullptr);
    ~EditorView() override;

    // ScriptTextSource: the whole text with CR line ends; setText loads without undo record.
    QString text() const override;
    void setText(const QString &text) override;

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

    // A short message at a screen point, hidden after ms milliseconds, on a click in the
    // view or when the view loses the focus.
    void ShowViewTip(const QString &text, const QPoint &globalPos, int ms);
    void HideViewTip();

    // Undo and redo one step, then recolour the visible lines.
    void undoStep();
    void redoStep();

    ViewColouring &colouring() { return *m_colouring; }
    ErrorMarks &errors() { return *m_errors; }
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
    void onTextChanged();
    void settleScrollWidth();
    void replaceRange(long from, long to, const QString &text);
    long lineStart(int line) const;
    long lineEnd(int line) const;

    ShellSettings &m_settings;
    core::ScriptDocument *m_document = nullptr;
    ViewColouring *m_colouring = nullptr;
    ErrorMarks *m_errors = nullptr;
    QTimer *m_settleTimer = nullptr;
    int m_lineCountAtChange = 1;
    int m_lineAtKeyDown = 0;
    bool m_loading = false;
    int m_editedLine = -1; // first line of a running line operation
};

} // namespace tovix::shell
