// What the assistant page hands to the host: the generators' JSON payloads, and the texts of
// a fetch request (its options and address).
#include "FuzzSupport.h"

#include "odata/FetchText.h"
#include "odata/JsonText.h"
#include "odata/ScriptGenerators.h"

using namespace tovix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = fuzz::bytesOf(data, size);
    odata::ParseJsonBounded(text);
    odata::GenerateTable(text);
    odata::GenerateFunction(text);
    odata::GenerateEntityOp(text);
    odata::InsertCreateStructured(text);
    odata::ScanAuthMode(text);
    odata::ScanOptionHeaders(text);
    odata::OriginOf(text);
    odata::EscapeJsonBytes(text);
    return 0;
}
