/*
 * Takes keys away from the editor control's own key map when the window's command table claims
 * them, and switches off the control's line and case commands. It also moves the spare keys of six
 * shared commands (undo, redo, paste, cut, copy, select all) into a hash. All of this happens
 * once, in the constructor, which compares every binding against the key set built from the
 * command table. Afterwards the event filter watches the view's key presses. When a press is in
 * the hash, the filter calls the matching view method and consumes the press.
 */
#include "shell/editor/ViewKeys.h"

#include "shell/editor/EditorView.h"
#include "shell/frame/CommandTable.h"

#include <Qsci/qscicommandset.h>

#include <QKeyEvent>
#include <QSet>

namespace tovix::shell {
namespace {

using C = QsciCommand;

// The control's commands that the window's command table has too.
bool isWindowCommand(C::Command c)
{
    // These six commands lose both of their keys in the constructor. Any of their keys that the
    // window does not own are kept in m_rerouted instead.
    return c == C::Undo || c == C::Redo || c == C::Paste || c == C::SelectionCut ||
           c == C::SelectionCopy || c == C::SelectAll;
}

// The control's line and case commands, which this editor does not offer.
bool isDroppedCommand(C::Command c)
{
    return c == C::LineDelete || c == C::LineCut || c == C::LineCopy || c == C::LineTranspose ||
           c == C::LineDuplicate || c == C::MoveSelectedLinesUp || c == C::MoveSelectedLinesDown ||
           c == C::SelectionDuplicate || c == C::SelectionLowerCase || c == C::SelectionUpperCase ||
           c == C::ReverseLines || c == C::Formfeed;
}

// The keys of the window's commands, written as the control's key map writes them.
QSet<int> windowCommandKeys()
{
    QSet<int> keys;
    for (const CommandEntry &command : allCommands()) {
        // An empty shortcut string gives an empty sequence and adds nothing. A shortcut with
        // several chords adds only its first chord.
        const QKeySequence sequence(QString::fromLatin1(command.shortcut));
        if (!sequence.isEmpty())
            keys.insert(sequence[0].toCombined());
    }
    return keys;
}

} // namespace

ViewKeys::ViewKeys(EditorView &view) : QObject(&view), m_view(view)
{
    const QSet<int> owned = windowCommandKeys();
    for (QsciCommand *command : view.standardCommands()->commands()) {
        const C::Command c = command->command();
        if (isWindowCommand(c)) {
            // The primary key belongs to the window; the others run the view's command.
            for (int key : {command->key(), command->alternateKey()}) {
                // Zero means unbound and is skipped. A key the window owns is left to the window's
                // shortcut, not rerouted.
                if (key && !owned.contains(key))
                    m_rerouted.insert(key, int(c));
            }
            command->setKey(0);
            command->setAlternateKey(0);
            continue;
        }
        const bool dropped = isDroppedCommand(c);
        // The primary and alternate keys are tested separately, so a command keeps its alternate
        // key when only its primary collides with a window key.
        if (dropped || owned.contains(command->key()))
            command->setKey(0);
        if (dropped || owned.contains(command->alternateKey()))
            command->setAlternateKey(0);
    }
    // The filter sees key presses before the control does, which is what lets rerouted keys bypass
    // the cleared map.
    view.installEventFilter(this);
}

bool ViewKeys::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The press is looked up in the same combined key-plus-modifier form the constructor stored.
    const auto found =
        m_rerouted.constFind(static_cast<QKeyEvent *>(event)->keyCombination().toCombined());
    if (found == m_rerouted.cend())
        return false;
    switch (C::Command(*found)) {
    case C::Undo:
        m_view.undoStep();
        break;
    case C::Redo:
        m_view.redoStep();
        break;
    case C::Paste:
        m_view.paste();
        break;
    case C::SelectionCut:
        m_view.cut();
        break;
    case C::SelectionCopy:
        m_view.copy();
        break;
    // SelectAll is the only remaining command that isWindowCommand admits into the hash.
    default:
        m_view.selectAll(true);
        break;
    }
    // Consuming the press keeps the control from handling the same key a second time.
    return true;
}

} // namespace tovix::shell
