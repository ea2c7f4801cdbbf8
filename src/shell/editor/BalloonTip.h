// A balloon that points at a spot on the screen and shows a short text, optionally with a
// title, for about ten seconds. It closes earlier when the focus moves, when the user
// clicks anywhere, or when the application loses the active window. Each call shows a new
// balloon; earlier ones keep their own lifetime.
//
// The text is at most kMaxWidth pixels wide: lines break between words, and inside a word
// that is longer than a line. It is painted in exactly the rectangle it was measured for,
// and the balloon stays within the available geometry of the anchor's screen: near the
// right edge it moves left, near the bottom it opens above the anchor with its arrow
// pointing down.
#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QTextLayout>
#include <QWidget>

class QTimer;

namespace tovix::shell {

class BalloonTip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLifetimeMs = 10000;
    static constexpr int kTickMs = 30;
    static constexpr int kMaxWidth = 250;

    // Shows a balloon pointing at anchor (global coordinates). An empty text shows nothing
    // and returns null.
    static BalloonTip *showBalloon(const QString &title, const QString &text, QPoint anchor,
                                   QWidget *owner);

    QString text() const { return m_text; }
    int ticks() const { return m_ticks; }
    // Where the text is painted, in the balloon's coordinates.
    QRect textRect() const { return m_textRect; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BalloonTip(const QString &title, const QString &text, QPoint anchor);
    void place();
    void tick();
    void end();

    QString m_title;
    QString m_text;
    QTextLayout m_layout; // the text, laid out within kMaxWidth
    QPoint m_anchor;
    QRect m_textRect;
    int m_titleHeight = 0;    // with its gap; 0 without a title
    int m_arrowX = 0;         // of the arrow's tip, in the balloon's coordinates
    bool m_arrowDown = false; // the balloon opens above the anchor
    QTimer *m_timer = nullptr;
    int m_ticks = 0;
    bool m_armed = false; // focus watching starts once the balloon is up
};

} // namespace tovix::shell
