// Print, quick print, print preview and print setup of the active script. The page setup
// is kept for the session; quick print uses the default printer without a dialog.
#pragma once

#include "shell/base/FeatureContext.h"

#include <QObject>

#include <memory>

class QPrinter;

namespace tovix::shell {

class EditorView;

class PrintCommands : public QObject
{
    Q_OBJECT
public:
    explicit PrintCommands(const FeatureContext &context);
    ~PrintCommands() override;

    // Prints the whole script of view on printer; false when printing failed.
    static bool printView(EditorView &view, QPrinter &printer);
    QPrinter &printer() { return *m_printer; }

private:
    void print();
    void quickPrint();
    void preview();
    void setup();

    FeatureContext m_context;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace tovix::shell
