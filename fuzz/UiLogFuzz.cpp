// A UI log as the runtime puts it on the clipboard: its blocks, the merge plan, the file names
// and the texts the merge inserts.
#include "FuzzSupport.h"

#include "hostlink/UiLog.h"

#include <QString>

using namespace tovix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::byteArrayOf(data, size));
    const std::u16string_view clipboard(reinterpret_cast<const char16_t *>(text.utf16()),
                                        std::size_t(text.size()));
    for (const bool keepPathCase : {false, true}) {
        const std::vector<hostlink::UiLogBlock> blocks =
            hostlink::ReadUiLogBlocks(clipboard, keepPathCase);
        const hostlink::UiLogPlan plan = hostlink::PlanUiLogMerge(
            blocks, keepPathCase, [](const std::u16string &name) { return u"/scripts/" + name; });
        for (const hostlink::UiLogBlock &block : blocks) {
            hostlink::UiLogFileName(block, !keepPathCase);
            hostlink::UiLogContains(clipboard, block.content);
            hostlink::UiLogInsertedBlock(block.path, block.content);
        }
        (void)plan.work();
    }
    return 0;
}
