/*
 * Turns a scenario's JSON text into a Scenario, starting from the struct's defaults and replacing
 * only what the text names. The helpers below read optional keys leniently and fall back when a
 * key is missing or of another type. nlohmann's value() and at() throw on a wrong type or a
 * missing required key. ParseScenario catches every exception and reports its message instead of a
 * scenario. A chunk size below 1 is refused, and the delays and cell size are kept in range.
 */
#include "Scenario.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tovix::runtimesim {
namespace {

using nlohmann::json;

// A missing or non-string key gives an empty string; otherwise the UTF-8 text is converted to
// UTF-16.
std::u16string u16(const json &j, const char *key)
{
    std::u16string out;
    if (j.contains(key) && j[key].is_string())
        hostlink::Utf8ToUtf16(j[key].get<std::string>(), out);
    return out;
}

// Only an integer value is taken; a missing key, a string or a fractional number all give
// fallback, so {"row": 2.5} reads as 0.
std::int32_t num(const json &j, const char *key, std::int32_t fallback = 0)
{
    return j.contains(key) && j[key].is_number_integer() ? j[key].get<std::int32_t>() : fallback;
}

// Sets a and b only from an array of exactly two entries and otherwise leaves them untouched; an
// entry that is not a number throws, which ParseScenario turns into an error.
void pair(const json &j, const char *key, std::int32_t &a, std::int32_t &b)
{
    if (j.contains(key) && j[key].is_array() && j[key].size() == 2) {
        a = j[key][0].get<std::int32_t>();
        b = j[key][1].get<std::int32_t>();
    }
}

} // namespace

std::optional<Scenario> ParseScenario(const std::string &text, std::string &error)
{
    try {
        const json j = json::parse(text);
        Scenario s;
        if (j.contains("version")) {
            const auto &v = j["version"];
            // A version object replaces all four parts, and parts it omits become 0 rather than
            // the defaults: {"year": 2025} gives 2025.0.0.0.
            s.version = {std::uint32_t(num(v, "year")), std::uint32_t(num(v, "quarter")),
                         std::uint32_t(num(v, "patch")), std::uint32_t(num(v, "beta"))};
        }
        s.mainTitle = j.value("mainTitle", s.mainTitle);
        s.program = j.value("program", s.program);
        s.language = j.value("language", s.language);
        s.screen = j.value("screen", s.screen);
        s.screenTitle = j.value("screenTitle", s.screenTitle);
        s.currentScript = j.value("currentScript", s.currentScript);
        s.currentInputScript = j.value("currentInputScript", s.currentInputScript);
        s.scriptDirectories = j.value("scriptDirectories", s.scriptDirectories);
        s.scriptDirectoriesInUse = j.value("scriptDirectoriesInUse", s.scriptDirectoriesInUse);
        s.secondScriptDirectories = j.value("secondScriptDirectories", s.secondScriptDirectories);
        s.directoryMode = j.value("directoryMode", false);
        if (j.contains("sapGui")) {
            // When the sapGui object is present, any of the three texts it omits becomes empty.
            s.sapGuiRelease = j["sapGui"].value("release", "");
            s.sapGuiPatch = j["sapGui"].value("patch", "");
            s.sapGuiFurther = j["sapGui"].value("further", "");
        }
        s.ansiTexts = j.value("ansiTexts", false);
        s.codePage = j.value("codePage", platform::defaultAnsiCodePage());
        s.sequenceNumber = j.value("sequenceNumber", 1u);
        s.chunkSize = j.value("chunkSize", 50);
        if (s.chunkSize < 1) {
            error = "chunkSize must be at least 1";
            return std::nullopt;
        }
        for (const auto &e : j.value("screenElements", json::array())) {
            hostlink::ScreenElement el;
            el.type = u16(e, "type");
            el.text = u16(e, "text");
            el.name = u16(e, "name");
            el.row = num(e, "row");
            el.column = num(e, "column");
            pair(e, "second", el.second1, el.second2);
            pair(e, "third", el.third1, el.third2);
            s.screenElements.push_back(el);
            // elementScripts grows in step with screenElements, so entry i of one belongs to entry
            // i of the other; an element without a script gets an empty string.
            s.elementScripts.push_back(e.value("script", std::string()));
        }
        for (const auto &e : j.value("gridColumns", json::array()))
            s.gridColumns.push_back({u16(e, "type"), u16(e, "title"), u16(e, "name")});
        for (const auto &e : j.value("toolbarButtons", json::array()))
            s.toolbarButtons.push_back({u16(e, "type"), u16(e, "text"), u16(e, "name"),
                                        u16(e, "toolbar"), u16(e, "secondText"), u16(e, "iconId"),
                                        u16(e, "further")});
        for (const auto &e : j.value("tableColumns", json::array()))
            s.tableColumns.push_back(
                {u16(e, "name"), u16(e, "title"), u16(e, "field"), u16(e, "further")});
        s.callDescriptions = j.value("callDescriptions", s.callDescriptions);
        s.pathResolutions = j.value("pathResolutions", s.pathResolutions);
        for (const auto &r : j.value("reactions", json::array())) {
            Reaction reaction;
            // onMessage and sendMessage are required: at() throws when either is missing, and the
            // whole scenario is refused.
            reaction.onMessage = r.at("onMessage").get<std::string>();
            // onWParam stays empty when absent, unlike the send values, which default to 0.
            if (r.contains("onWParam"))
                reaction.onWParam = r["onWParam"].get<std::uint64_t>();
            reaction.sendMessage = r.at("sendMessage").get<std::string>();
            reaction.sendWParam = r.value("sendWParam", std::uint64_t(0));
            reaction.sendLParam = r.value("sendLParam", std::int64_t(0));
            reaction.answerOffset = r.value("answerOffset", std::int64_t(0));
            s.reactions.push_back(reaction);
        }
        s.variables = j.value("variables", s.variables);
        s.inputScript = j.value("inputScript", s.inputScript);
        // A negative delay becomes 0.
        s.statementDelayMs = std::max(0, j.value("statementDelayMs", 0));
        s.wysiwygRefuses = j.value("wysiwygRefuses", false);
        // Cell sizes are clamped: a width of 2 becomes 4, and a height of 150 becomes 100.
        s.cellWidth = std::clamp(j.value("cellWidth", s.cellWidth), 4, 100);
        s.cellHeight = std::clamp(j.value("cellHeight", s.cellHeight), 8, 100);
        if (j.contains("faults")) {
            const auto &f = j["faults"];
            // The three overrides stay empty unless given, so the real values are reported; a
            // value that is not a number throws.
            if (f.contains("count"))
                s.faults.count = f["count"].get<std::int32_t>();
            if (f.contains("itemSize"))
                s.faults.itemSize = f["itemSize"].get<std::int32_t>();
            if (f.contains("chunkCount"))
                s.faults.chunkCount = f["chunkCount"].get<std::int32_t>();
            // -1 leaves each chunk-numbered fault off, since chunk requests are counted from 0.
            s.faults.changeSequenceAtChunk = f.value("changeSequenceAtChunk", -1);
            s.faults.zeroChunkAt = f.value("zeroChunkAt", -1);
            s.faults.exitAtChunk = f.value("exitAtChunk", -1);
            s.faults.textDelayMs = f.value("textDelayMs", 0);
        }
        return s;
    } catch (const std::exception &e) {
        error = e.what();
        return std::nullopt;
    }
}

} // namespace tovix::runtimesim
