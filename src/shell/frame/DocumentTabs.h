// The tabbed document area: one tab per editor view, tabs coloured automatically from a
// pastel set, the close button on the active tab, the full path as tab tooltip, and a
// document menu at the right end of the tab area. A tab can be given a colour of its own
// (light red while its view has errors) and returned to its automatic colour. The main
// window's caption follows the active tab's text.
#pragma once

#include <QColor>
#include <QTabBar>
#include <QTabWidget>

namespace tovix::shell {

class DocumentTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit DocumentTabBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class DocumentTabs : public QTabWidget
{
    Q_OBJECT
public:
    explicit DocumentTabs(QWidget *parent = nullptr);

    int addDocument(QWidget *view, const QString &title, const QString &path);
    void setTitle(QWidget *view, const QString &title);
    void setPath(QWidget *view, const QString &path);
    // An invalid colour returns the tab to its automatic colour.
    void setTabColour(QWidget *view, const QColor &colour);
    QColor tabColour(QWidget *view) const;
    QColor automaticColour(QWidget *view) const;

    static QColor errorColour() { return QColor(255, 207, 207); }

    // The tab text of the active view, empty when no view is open.
    QString activeTitle() const;

signals:
    // The active view changed, or its tab text did (a rename, the modified mark).
    void activeTitleChanged(const QString &title);

private:
    int m_nextColour = 0;
};

} // namespace tovix::shell
