// Reading JSON texts that come from the assistant page or from files the page wrote: a
// text nested deeper than kMaxJsonDepth is refused before parsing, so that no hostile text
// can exhaust the stack when the value is later written out again.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace tovix::odata {

inline constexpr int kMaxJsonDepth = 256;

// The parsed value; a discarded value (is_discarded()) when the text is not JSON or is
// nested too deeply.
nlohmann::json ParseJsonBounded(std::string_view text);

} // namespace tovix::odata
