/*
 * Keeps one shared find/replace dialog in a static QPointer that open reuses, rebuilding it when
 * the fallback setting changed or when a replace is asked of a dialog built without a replace
 * field. The constructor builds the replace field and its buttons only when asked to; the buttons
 * call findNext, replaceOne and replaceAll, which work on the view last given to retarget.
 * Searching goes through QsciScintilla's findFirst and findNext, so the search options are those
 * of the last findFirst call. Because the dialog deletes itself on close, the QPointer turns null
 * and the next open builds a new one.
 */
#include "shell/editor/FindReplaceDialog.h"

#include "core/Settings.h"
#include "core/UiText.h"
#include "shell/base/ShellSettings.h"
#include "shell/documents/DocumentManager.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ViewColouring.h"

#include <QApplication>

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::shell {
namespace {

QPointer<FindReplaceDialog> &current()
{
    // A QPointer, so it becomes null by itself when the dialog is deleted on close.
    static QPointer<FindReplaceDialog> dialog;
    return dialog;
}

} // namespace

FindReplaceDialog *FindReplaceDialog::open(EditorView &view, DocumentManager &, bool replace)
{
    // The fallback setting is read on each open, so a change takes effect the next time the dialog
    // is opened.
    const bool fallback = view.settings().number(core::setting::kTovixFindReplaceFallback) != 0;
    QPointer<FindReplaceDialog> &dialog = current();
    // Example: a fallback dialog opened by the find command has no replace field; a later replace
    // command finds m_replace null and rebuilds the dialog with one.
    if (dialog && (dialog->m_fallback != fallback || (!dialog->m_replace && replace))) {
        dialog->deleteLater();
        dialog = nullptr;
    }
    // A non-fallback dialog always has the replace field; a fallback one only when the replace
    // command opened it.
    if (!dialog)
        dialog = new FindReplaceDialog(view, fallback, !fallback || replace, view.window());
    dialog->retarget(view);
    // A selection containing a CR, that is one spanning lines, is not copied into the find field.
    if (view.hasSelectedText() && !view.selectedText().contains(u'\r'))
        dialog->setFindText(view.selectedText());
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

FindReplaceDialog::FindReplaceDialog(EditorView &view, bool fallback, bool replace, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_view(&view), m_fallback(fallback)
{
    // Closing deletes the dialog, which is what nulls the shared QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto *column = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_find = new QLineEdit(this);
    form->addRow(core::UiText(u"find_what"), m_find);
    if (replace) {
        m_replace = new QLineEdit(this);
        form->addRow(core::UiText(u"replace_with"), m_replace);
    }
    column->addLayout(form);
    m_wholeWord = new QCheckBox(core::UiText(u"check_wholeword"), this);
    m_matchCase = new QCheckBox(core::UiText(u"check_case"), this);
    column->addWidget(m_wholeWord);
    column->addWidget(m_matchCase);
    auto *buttons = new QHBoxLayout;
    auto *next = new QPushButton(core::UiText(u"find_next"), this);
    next->setDefault(true);
    buttons->addWidget(next);
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    if (m_replace) {
        auto *one = new QPushButton(core::UiText(u"replace_one"), this);
        auto *all = new QPushButton(core::UiText(u"replace_all"), this);
        buttons->addWidget(one);
        buttons->addWidget(all);
        connect(one, &QPushButton::clicked, this, [this] { replaceOne(); });
        connect(all, &QPushButton::clicked, this, [this] { replaceAll(); });
    }
    auto *cancel = new QPushButton(core::UiText(u"idcancel"), this);
    buttons->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    column->addLayout(buttons);
    m_status = new QLabel(this);
    column->addWidget(m_status);
    // Editing the find text clears a stale "not found" message.
    connect(m_find, &QLineEdit::textChanged, m_status, &QLabel::clear);
}

QString FindReplaceDialog::statusText() const
{
    return m_status->text();
}

void FindReplaceDialog::retarget(EditorView &view)
{
    m_view = &view;
    const QString path = view.scriptDocument() ? view.scriptDocument()->filePath() : QString();
    // A document with no file path is named by its title; with no document at all the name is
    // empty.
    const QString name = path.isEmpty() && view.scriptDocument() ? view.scriptDocument()->title()
                                                                 : QFileInfo(path).fileName();
    setWindowTitle(core::UiText(u"search_in_file") + u' ' + name);
    adjustSize();
    // Only the non-fallback dialog is moved; the fallback one keeps the default placement.
    if (!m_fallback) {
        // Right edge at the view's right edge, top at the view's top.
        const QPoint topRight = view.mapToGlobal(QPoint(view.width(), 0));
        // Subtracting the frame width, not the client width, puts the right edge of the window
        // frame at the view's right edge.
        move(topRight.x() - frameGeometry().width(), topRight.y());
    }
}

void FindReplaceDialog::setFindText(const QString &text)
{
    m_find->setText(text);
}

void FindReplaceDialog::setReplaceText(const QString &text)
{
    if (m_replace)
        m_replace->setText(text);
}

void FindReplaceDialog::setWholeWord(bool on)
{
    m_wholeWord->setChecked(on);
}

void FindReplaceDialog::setMatchCase(bool on)
{
    m_matchCase->setChecked(on);
}

bool FindReplaceDialog::search(bool fromCaret)
{
    // An empty find text returns false without a beep or a status message.
    if (!m_view || m_find->text().isEmpty())
        return false;
    // With fromCaret true the caret is first moved to the start of the text, so the search covers
    // the whole text from the top.
    if (fromCaret)
        m_view->setCursorPosition(0, 0);
    // Wrapping is on only for a plain find next; the whole-text search used by replaceAll does not
    // wrap, so its findNext loop stops after the last match instead of circling.
    const bool found = m_view->findFirst(m_find->text(), false, m_matchCase->isChecked(),
                                         m_wholeWord->isChecked(), !fromCaret, true);
    m_status->setText(found ? QString() : core::UiText(u"find_not_found"));
    if (!found)
        QApplication::beep();
    return found;
}

bool FindReplaceDialog::findNext()
{
    return search(false);
}

bool FindReplaceDialog::replaceOne()
{
    if (!m_view || !m_replace)
        return false;
    const Qt::CaseSensitivity cs =
        m_matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The selection is replaced only if it equals the find text under the case option; otherwise
    // the call just moves on to the next match.
    if (m_view->hasSelectedText() && m_view->selectedText().compare(m_find->text(), cs) == 0) {
        m_view->replace(m_replace->text());
        // The replacement may change how its statement is coloured, so the statement around the
        // caret is recoloured.
        m_view->colouring().ColourCaretBlock(m_view->caretLine());
    }
    return findNext();
}

int FindReplaceDialog::replaceAll()
{
    if (!m_view || !m_replace || m_find->text().isEmpty())
        return 0;
    int count = 0;
    int first = -1;
    int last = -1;
    // The whole series of replacements forms one undo step.
    m_view->beginUndoAction();
    if (search(true)) {
        // The first match's line and the last replacement's line bound the lines recoloured at the
        // end.
        first = m_view->caretLine();
        do {
            m_view->replace(m_replace->text());
            last = m_view->caretLine();
            ++count;
        } while (m_view->findNext());
    }
    m_view->endUndoAction();
    // Nothing is recoloured when no match was found.
    if (count > 0)
        m_view->colouring().ColourLines(first, last);
    return count;
}

} // namespace tovix::shell
