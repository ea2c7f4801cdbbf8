// The version resource of a Windows program file (the company of an ActiveX control).
#include "FuzzSupport.h"

#include "platform/PeVersion.h"

using namespace tovix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    platform::ReadVersionStringsFromBytes(fuzz::bytesOf(data, size));
    return 0;
}
