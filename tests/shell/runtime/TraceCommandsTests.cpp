// The trace panes against the real simulator, which adds its lines from its own process:
// the version gate, the block offsets, lines shown and the extent following the widest,
// Reset (Ctrl+T), Ctrl+C, Save with its header and its dialog, the close button, a line too
// long to send.
#include "RuntimeFixture.h"

#include "core/UiText.h"
#include "hostlink/TraceLine.h"
#include "shell/frame/CaptionBar.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/runtime/RuntimeFeatures.h"
#include "shell/runtime/TraceCommands.h"
#include "shell/runtime/TraceView.h"

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QFileDialog>
#include <QFontInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace tovix::shell::test {
namespace {

using hostlink::TraceKind;

class TraceTest : public RuntimeTest
{
protected:
    TraceCommands &traces() { return window->runtime().traces(); }
};

TEST_F(TraceTest, TheToggleNeedsARecentRuntime)
{
    traces().Toggle(TraceKind::Runtime);
    EXPECT_FALSE(traces().isShown(TraceKind::Runtime));
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"error_no_tovix"));

    StartRuntime({{"version", runtimeVersion(2024, 3, 1)}});
    traces().Toggle(TraceKind::Runtime);
    EXPECT_FALSE(traces().isShown(TraceKind::Runtime));
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"trace_wrong_version"));
    EXPECT_EQ(block().runtimeTraceList(), 0u);

    // A recent runtime later: the trace opens and the old error leaves the caption bar.
    m_sim.Kill();
    tovix::testing::RemoveBlock(m_ns);
    StartRuntime({{"version", runtimeVersion(2024, 3, 2)}});
    traces().Toggle(TraceKind::Runtime);
    EXPECT_TRUE(traces().isShown(TraceKind::Runtime));
    EXPECT_EQ(window->frame().captionBar()->text(), QString());
}

// The Save button asks for a file; a name typed without an extension gets ".txt".
TEST_F(TraceTest, SaveAddsTxtToANameWithoutExtension)
{
    StartRuntime({{"version", runtimeVersion(2024, 3, 2)}});
    traces().Toggle(TraceKind::Runtime);
    TraceView *view = traces().view(TraceKind::Runtime);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(m_sim.Command("trace runtime \"Yonly line\"").ok);
    ASSERT_TRUE(tovix::testing::WaitUntil([&] { return view->model().rowCount() == 1; }));

    const QString typed = dir.filePath("mytrace");
    bool answered = false;
    QTimer answer; // goes with the test: it never fires after it
    answer.setSingleShot(true);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answered = true;
        dialog->selectFile(typed);
        QMetaObject::invokeMethod(dialog, "accept"); // the dialog's own Save
    });
    answer.start(0);
    auto *save = view->findChild<QPushButton *>(QStringLiteral("traceSave"));
    ASSERT_NE(save, nullptr);
    save->click();
    ASSERT_TRUE(answered) << "the save dialog was shown";
    EXPECT_FALSE(QFile::exists(typed));
    EXPECT_TRUE(ReadFile(typed + ".txt").endsWith("Yonly line\r\n"));
}

TEST_F(TraceTest, TheRuntimeFillsThePaneFromItsProcess)
{
    StartRuntime({{"version", runtimeVersion(2024, 3, 2)},
                  {"sapGui", {{"release", "8000"}, {"patch", "4"}, {"further", "1"}}}});
    window->frame().commands().trigger(cmd::RuntimeTrace);
    ASSERT_TRUE(traces().isShown(TraceKind::Runtime));
    TraceView *view = traces().view(TraceKind::Runtime);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(block().runtimeTraceOpen());
    EXPECT_EQ(block().runtimeTraceList(), view->listHandle());
    EXPECT_FALSE(block().inputTraceOpen());
    EXPECT_FALSE(m_sim.Command("trace inputscript x").ok) << "that trace is not open";

    ASSERT_TRUE(m_sim.Command("trace runtime \"Yfirst & only\"").ok);
    const auto flood = m_sim.Command("trace-flood runtime 3000");
    ASSERT_TRUE(flood.ok) << flood.rest;
    RecordProperty("trace_flood_sent_and_lines_per_second", flood.rest); // one send per line
    EXPECT_TRUE(tovix::testing::WaitUntil([&] { return view->model().rowCount() == 3001; }));
    const int extent = view->extent();
    EXPECT_GT(extent, 0);
    const std::string wide = "E1234" + std::string(3000, 'w') + "\u00e9\u4e2d";
    ASSERT_TRUE(m_sim.Command("trace runtime " + nlohmann::json(wide).dump()).ok);
    EXPECT_TRUE(tovix::testing::WaitUntil([&] { return view->model().rowCount() == 3002; }));
    EXPECT_GT(view->extent(), extent * 10) << "the extent follows the widest line";

    EXPECT_GE(view->list()->horizontalScrollBar()->maximum() + view->list()->viewport()->width(),
              view->extent())
        << "the list scrolls over the widest line";

    // Ctrl+C copies the current line whole; End goes to the last line, Up to the one before.
    view->list()->setFocus();
    QTest::keyClick(view->list(), Qt::Key_End);
    EXPECT_EQ(view->list()->currentRow(), 3001);
    EXPECT_EQ(view->list()->verticalScrollBar()->value(),
              view->list()->verticalScrollBar()->maximum());
    QTest::keyClick(view->list(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(wide));
    QTest::keyClick(view->list(), Qt::Key_Up);
    QTest::keyClick(view->list(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("C0001 flood line 3000"));

    // Save: header, then every line, CR LF. What 1252 cannot hold is asked about first:
    // Cancel writes nothing, "Save as UTF-8" keeps every character, "Save as ANSI anyway"
    // writes "?" for it.
    settings.WriteSetting(core::setting::kAnsiCodePage, 1252u);
    PromptRecorder prompts;
    prompts.answers = {PromptAnswer::Cancel, PromptAnswer::Yes, PromptAnswer::No};
    const QString path = dir.filePath("trace.txt");
    EXPECT_FALSE(traces().Save(TraceKind::Runtime, path));
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(prompts.requests.size(), 1u);
    EXPECT_TRUE(prompts.requests[0].text.contains(QStringLiteral("1252")))
        << prompts.requests[0].text.toStdString();
    EXPECT_TRUE(prompts.requests[0].text.contains(QStringLiteral("\u4e2d")));
    EXPECT_EQ(prompts.requests[0].defaultAnswer, PromptAnswer::Yes);
    ASSERT_TRUE(traces().Save(TraceKind::Runtime, path));
    const QByteArray utf8 = ReadFile(path);
    EXPECT_TRUE(utf8.startsWith("\xEF\xBB\xBFT o v i x  T r a c e\r\n"));
    EXPECT_TRUE(utf8.endsWith("w\xC3\xA9\xE4\xB8\xAD\r\n"));
    ASSERT_TRUE(traces().Save(TraceKind::Runtime, path));
    EXPECT_EQ(prompts.requests.size(), 3u);
    const QByteArray saved = ReadFile(path);
    EXPECT_TRUE(saved.startsWith("T o v i x  T r a c e\r\n"));
    EXPECT_TRUE(
        saved.contains("\r\n\r\nVersion 2024 Q3 2\r\nSAP GUI 8000 PL4 1\r\n\r\nYfirst & only\r\n"));
    EXPECT_TRUE(saved.contains("C0001 flood line 3000\r\n"));
    EXPECT_TRUE(saved.endsWith("w\xE9?\r\n"));

    // Ctrl+T empties the list; the runtime's count follows.
    QTest::keyClick(view->list(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(view->model().rowCount(), 0);
    EXPECT_EQ(m_sim.Command("list-count runtime-trace").rest, "0");
    EXPECT_EQ(view->extent(), 0);

    // The pane's close button goes through the command: the block is cleared.
    QDockWidget *pane = qobject_cast<QDockWidget *>(view->parentWidget());
    ASSERT_NE(pane, nullptr);
    pane->close();
    EXPECT_FALSE(traces().isShown(TraceKind::Runtime));
    EXPECT_FALSE(pane->isVisible());
    EXPECT_FALSE(block().runtimeTraceOpen());
    EXPECT_EQ(block().runtimeTraceList(), 0u);
    // Shown again: the same list goes back to the runtime.
    traces().Toggle(TraceKind::Runtime);
    EXPECT_EQ(block().runtimeTraceList(), view->listHandle());
    window->frame().close(); // the main window takes both traces back
    EXPECT_FALSE(block().runtimeTraceOpen());
}

// Trace lines up to 1,048,576 UTF-16 units arrive whole, longer ones are refused by the
// sender with their reason, and what a trace holds is bounded in bytes by its setting.
TEST_F(TraceTest, LongLinesKeptWholeAndTraceBoundedInBytes)
{
    constexpr std::size_t kLongest = 1048576;
    settings.WriteSetting(core::setting::kTraceMaxBytes, quint32(2 * (kLongest + 100000)));
    StartRuntime({{"version", runtimeVersion(2024, 3, 2)}});
    window->frame().commands().trigger(cmd::RuntimeTrace);
    TraceView *view = traces().view(TraceKind::Runtime);
    ASSERT_NE(view, nullptr);
    const auto line = [](std::size_t units) { return "C0001" + std::string(units - 5, 'x'); };

    auto r = m_sim.Command("trace runtime " + line(100000));
    ASSERT_TRUE(r.ok) << r.rest;
    r = m_sim.Command("trace runtime " + line(kLongest));
    ASSERT_TRUE(r.ok) << r.rest;
    ASSERT_TRUE(tovix::testing::WaitUntil([&] { return view->model().rowCount() == 2; }));
    EXPECT_EQ(view->model().line(0).size(), 100000u);
    EXPECT_EQ(view->model().line(1).size(), kLongest);

    // The trace's bytes are used up: the next line, however short, is refused.
    r = m_sim.Command("trace runtime C0001x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.rest, "list-full");
    r = m_sim.Command("trace runtime " + line(kLongest + 1));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.rest, "too-long");
    EXPECT_EQ(view->model().rowCount(), 2);

    // A reset gives the bytes back.
    QTest::keyClick(view->list(), Qt::Key_T, Qt::ControlModifier);
    r = m_sim.Command("trace runtime C0001x");
    EXPECT_TRUE(r.ok) << r.rest;
}

// The extent takes a plain ASCII line's summed advances without shaping it: never narrower
// than the drawn line, and without kerning a pixel or two wider at most, in a proportional
// font as well (kerning only narrows the drawn line).
TEST(TraceExtent, PlainLinesAreTakenByTheirAdvances)
{
    for (const auto &[family, kerning] : {std::pair{"Liberation Mono", true},
                                          {"Liberation Sans", true},
                                          {"Liberation Sans", false}}) {
        TraceModel model;
        TraceDelegate delegate(model, TraceKind::Runtime, nullptr);
        QFont font(QString::fromLatin1(family), 10);
        font.setKerning(kerning);
        delegate.setFont(font);
        for (const std::u16string line :
             {u"C0001 step 17 of the screen's script", u"Ywwwwwwwwwwwwwwwwwwwwwwwwwwww",
              u"Eiiiiiiiiiiiiiiiiiiiiiiiiiiii: AVAV To Wa", u"S1234 a\tb", u"Cr\u00e9sum\u00e9"}) {
            bool plain = false;
            const int bound = delegate.lineWidthBound(line, &plain);
            const int width = delegate.lineWidth(line);
            EXPECT_GE(bound, width) << family;
            if (plain && (!kerning || QFontInfo(font).fixedPitch())) {
                EXPECT_LE(bound - width, 2) << family;
            }
            EXPECT_EQ(plain, line.find_first_of(u"\t\u00e9") == std::u16string::npos) << family;
        }
    }
}

} // namespace
} // namespace tovix::shell::test
