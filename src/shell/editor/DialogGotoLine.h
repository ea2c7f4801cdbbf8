// The Go to Line window: one number field for a 1-based line, preset 1, bounded by the
// script's line count. Its title is the command's caption without its mnemonic.
#pragma once

#include <QDialog>

#include <optional>

class QSpinBox;

namespace tovix::shell {

// A caption as a window title: "&Goto Line..." gives "Goto Line...", "指定行へ移動(&G)..."
// gives "指定行へ移動...", "&&" stays as "&".
QString WithoutMnemonics(const QString &caption);

class DialogGotoLine : public QDialog
{
    Q_OBJECT
public:
    DialogGotoLine(int lineCount, QWidget *parent);

    int line() const;
    void setLine(int line1);

    // Runs the window; the chosen line, or nullopt when it was cancelled.
    static std::optional<int> ask(int lineCount, QWidget *parent);

private:
    QSpinBox *m_line = nullptr;
};

} // namespace tovix::shell
