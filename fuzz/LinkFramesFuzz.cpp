// What another process sends over the runtime link: one frame as received, and the list
// records of a list fetch (the first byte names the kind and the encoding). A frame that is
// read is written and read again to the same frame.
#include "FuzzSupport.h"

#include "hostlink/ListRecords.h"
#include "platform/posix/LinkFrame.h"

using namespace tovix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace platform::posix;
    if (const auto frame = DecodeFrame(data, size)) {
        const std::vector<std::uint8_t> bytes = EncodeFrame(*frame);
        const auto again = DecodeFrame(bytes.data(), bytes.size());
        if (!again || again->kind != frame->kind || again->id != frame->id ||
            again->window != frame->window || again->message != frame->message ||
            again->wParam != frame->wParam || again->lParam != frame->lParam ||
            again->status != frame->status || again->text != frame->text)
            __builtin_trap();
    }

    if (size < 1)
        return 0;
    const int kind = 1 + data[0] % 4;
    hostlink::ListEncoding enc;
    enc.textsAreAnsi = (data[0] & 0x10) != 0;
    enc.codePage = (data[0] & 0x20) ? 932 : 1252;
    const std::uint8_t *records = data + 1;
    const std::size_t count = (size - 1) / hostlink::RecordSize(kind);
    switch (kind) {
    case 1:
        hostlink::DecodeScreenElements(records, count, enc);
        break;
    case 2:
        hostlink::DecodeGridColumns(records, count, enc);
        break;
    case 3:
        hostlink::DecodeToolbarButtons(records, count, enc);
        break;
    default:
        hostlink::DecodeTableColumns(records, count, enc);
        break;
    }
    return 0;
}
