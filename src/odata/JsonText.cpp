/*
 * Counts bracket nesting in one pass, skipping characters inside strings, and refuses a text
 * deeper than kMaxJsonDepth before handing it to the non-throwing parser.
 */
#include "odata/JsonText.h"

namespace tovix::odata {

nlohmann::json ParseJsonBounded(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                return nlohmann::json(nlohmann::json::value_t::discarded);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

} // namespace tovix::odata
