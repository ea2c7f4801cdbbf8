// One open script: its document and the editor views that show it.
//
// The first view holds the text; a further view ("New Window") shares the control's text
// buffer, so every window of a script shows the same text, styles, margin markers and
// underlines. Per window are the caret, the selection, the scroll position and the tab;
// the error entries (for the balloon and for dropping stale marks) belong to the window
// that was checked.
#pragma once

#include "core/ScriptDocument.h"

#include <QList>
#include <QObject>

#include <memory>

class QWidget;

namespace tovix::shell {

class CallDescriptions;
class EditorView;
class ShellSettings;

class ScriptSession : public QObject, public core::ScriptTextSource
{
    Q_OBJECT
public:
    ScriptSession(ShellSettings &settings, CallDescriptions &calls,
                  core::LastEncodingState &lastEncoding, core::DocumentServices services,
                  QObject *parent = nullptr);
    ~ScriptSession() override;

    core::ScriptDocument &document() { return *m_document; }
    const QList<EditorView *> &views() const { return m_views; }
    EditorView *primaryView() const { return m_views.isEmpty() ? nullptr : m_views.first(); }
    // A further window on the same text.
    EditorView *addView();
    // Forgets a view that is being closed; returns true when it was the last one.
    bool removeView(EditorView *view);
    // Caption of a view's tab: the title, with ":n" when the script has several windows.
    QString captionOf(EditorView *view) const;

    QString text() const override;
    void setText(const QString &text) override;
    void replaceTextUndoable(const QString &text) override;

signals:
    void titleChanged();

private:
    ShellSettings &m_settings;
    CallDescriptions &m_calls;
    QList<EditorView *> m_views;
    std::unique_ptr<core::ScriptDocument> m_document;
};

} // namespace tovix::shell
