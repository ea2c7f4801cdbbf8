// The language server's framing of its input. However the client's bytes are split, the same
// frames come out, and the framer never holds more than its limits allow.
#include "FuzzSupport.h"

#include "lsp/MessageFramer.h"

#include <vector>

using namespace tovix;

namespace {

constexpr std::size_t kMaxBody = 4096;

std::vector<lsp::Frame> frames(std::string_view bytes, std::size_t chunk)
{
    lsp::MessageFramer framer(kMaxBody);
    std::vector<lsp::Frame> out;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        framer.append(bytes.substr(at, chunk));
        while (auto frame = framer.next())
            out.push_back(std::move(*frame));
        if (framer.pending() > kMaxBody + lsp::MessageFramer::kMaxHeaderBlock + chunk + 64)
            __builtin_trap();
    }
    return out;
}

bool same(const std::vector<lsp::Frame> &a, const std::vector<lsp::Frame> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].body != b[i].body || a[i].error.empty() != b[i].error.empty())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes = fuzz::bytesOf(data, size);
    const std::vector<lsp::Frame> whole = frames(bytes, bytes.size());
    const std::size_t chunk = 1 + data[0] % 16;
    if (!same(whole, frames(bytes, chunk)))
        __builtin_trap();
    return 0;
}
