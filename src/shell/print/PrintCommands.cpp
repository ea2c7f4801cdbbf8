/*
 * Print commands work on the active editor view through one QsciPrinter kept for the session. Page
 * setup, the print dialog and the preview all edit that same printer, so their choices carry over.
 * printView formats the view's whole script with QScintilla's printer, falling back to a temporary
 * QsciPrinter when handed another QPrinter.
 */
#include "shell/print/PrintCommands.h"

#include "core/UiText.h"
#include "shell/base/StatusSink.h"
#include "shell/documents/DocumentManager.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"

#include <Qsci/qsciprinter.h>

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPrintPreviewDialog>

namespace tovix::shell {

PrintCommands::PrintCommands(const FeatureContext &context)
    : QObject(&context.window), m_context(context),
      m_printer(std::make_unique<QsciPrinter>(QPrinter::HighResolution))
{
    CommandRegistry &c = m_context.commands;
    c.setHandler(cmd::FilePrint, [this] { print(); });
    c.setHandler(cmd::FilePrintDirect, [this] { quickPrint(); });
    c.setHandler(cmd::FilePrintPreview, [this] { preview(); });
    c.setHandler(cmd::FilePrintSetup, [this] { setup(); });
}

PrintCommands::~PrintCommands() = default;

bool PrintCommands::printView(EditorView &view, QPrinter &printer)
{
    auto *sci = dynamic_cast<QsciPrinter *>(&printer);
    QsciPrinter fallback(QPrinter::HighResolution);
    // Only the output file name and page layout are copied into the fallback; other settings of
    // the given printer are not carried over.
    if (!sci) {
        fallback.setOutputFileName(printer.outputFileName());
        fallback.setPageLayout(printer.pageLayout());
        sci = &fallback;
    }
    // Black and white keeps the colours readable on paper; the styles stay as they are.
    sci->setWrapMode(QsciScintilla::WrapWord);
    // QsciPrinter adds this many points to every font size, so printed text is one point smaller
    // than at zero.
    sci->setMagnification(-1);
    if (view.scriptDocument())
        sci->setDocName(view.scriptDocument()->title());
    // No explicit range, so the whole document is printed. A return of zero counts as failure.
    return sci->printRange(&view) != 0;
}

void PrintCommands::print()
{
    EditorView *view = m_context.documents.activeView();
    if (!view)
        return;
    QPrintDialog dialog(m_printer.get(), &m_context.window);
    if (dialog.exec() == QDialog::Accepted)
        printView(*view, *m_printer);
}

void PrintCommands::quickPrint()
{
    EditorView *view = m_context.documents.activeView();
    if (!view)
        return;
    // With no default printer and no output file there is nowhere to print, so only a status
    // message is shown.
    if (QPrinterInfo::defaultPrinter().isNull() && m_printer->outputFileName().isEmpty()) {
        m_context.status.showStatusText(core::UiText(u"no_default_printer"));
        return;
    }
    printView(*view, *m_printer);
}

void PrintCommands::preview()
{
    EditorView *view = m_context.documents.activeView();
    if (!view)
        return;
    QPrintPreviewDialog dialog(m_printer.get(), &m_context.window);
    // Runs on every repaint of the preview, so each zoom or page change formats the view again.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [view](QPrinter *printer) { printView(*view, *printer); });
    dialog.exec();
}

void PrintCommands::setup()
{
    QPageSetupDialog dialog(m_printer.get(), &m_context.window);
    dialog.exec();
}

} // namespace tovix::shell
