// The texts the runtime leaves in the shared block: the input is laid over the whole block
// again and again, then every text field is read.
#include "FuzzSupport.h"

#include "hostlink/BlockLayout.h"
#include "hostlink/LinkBlock.h"

#include <cstring>
#include <vector>

using namespace tovix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static std::vector<std::uint8_t> bytes(hostlink::layout::kBlockSize);
    if (size == 0)
        std::fill(bytes.begin(), bytes.end(), 0);
    for (std::size_t at = 0; size > 0 && at < bytes.size(); at += size)
        std::memcpy(bytes.data() + at, data, std::min(size, bytes.size() - at));
    const hostlink::LinkBlock block(bytes.data());
    for (int k = 1; k <= 4; ++k) {
        block.scriptDirectory(k);
        block.secondScriptDirectory(k);
        block.scriptDirectoryInUse(k);
    }
    block.runtimeVersion();
    block.sapGuiRelease();
    block.sapGuiPatch();
    block.sapGuiFurther();
    block.dataText();
    block.dataAnsi();
    block.wysiwygScriptPath();
    block.syntaxScriptPath();
    block.syntaxMessage();
    block.syntaxShortText();
    block.debugVariableFilter();
    block.debugText();
    block.debugText2();
    return 0;
}
