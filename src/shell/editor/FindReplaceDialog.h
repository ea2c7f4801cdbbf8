// Find and replace in the active script: a modeless dialog placed at the view's top right,
// titled with "search_in_file" and the script's file name, with whole-word and case
// options. With "Tovix Editor.TovixFindReplaceFallback" on, a plain find dialog (search
// only) is used instead. A search that finds nothing beeps and says so in the dialog;
// replaced text is recoloured.
#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tovix::shell {

class DocumentManager;
class EditorView;

class FindReplaceDialog : public QDialog
{
    Q_OBJECT
public:
    // Opens (or re-targets) the dialog for view. replace: with the replace field.
    static FindReplaceDialog *open(EditorView &view, DocumentManager &documents, bool replace);

    FindReplaceDialog(EditorView &view, bool fallback, bool replace, QWidget *parent);

    void setFindText(const QString &text);
    void setReplaceText(const QString &text);
    void setWholeWord(bool on);
    void setMatchCase(bool on);
    bool findNext();
    bool replaceOne();
    int replaceAll();
    bool isFallback() const { return m_fallback; }
    // The dialog's status line: empty, or the text that nothing was found.
    QString statusText() const;

private:
    void retarget(EditorView &view);
    bool search(bool fromCaret);

    QPointer<EditorView> m_view;
    bool m_fallback = false;
    QLineEdit *m_find = nullptr;
    QLineEdit *m_replace = nullptr;
    QCheckBox *m_wholeWord = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace tovix::shell
