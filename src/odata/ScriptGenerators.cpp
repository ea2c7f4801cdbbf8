/*
 * Turns JSON payloads from the page into script text. Each public generator parses its payload
 * with ParseJsonBounded, builds declarations with declaration, value lines with assignments and
 * call lines with argument and closeCall, then asBlock ends the text with a line end. Missing or
 * wrongly typed members fall back to defaults or make the generator return nullopt. Names with
 * quotes or backslashes are skipped, and labels lose the characters that would break their place
 * in a line. Lines end in CR LF, and a line continued onto the next ends in " _".
 */
#include "odata/ScriptGenerators.h"

#include "odata/JsonText.h"

#include <vector>

namespace tovix::odata {
namespace {

using nlohmann::json;

// A static value, so mapOf can hand back a reference that outlives the call.
const json &emptyObject()
{
    static const json empty = json::object();
    return empty;
}

// A non-object payload, a missing member or one of another type all give the fallback; "top": 10
// as a number reads as empty, so argument leaves it out.
std::string textOf(const json &object, const char *name, std::string fallback = {})
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool switchOf(const json &object, const char *name, bool fallback)
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(name);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// A member that maps names to texts; a member of another type counts as empty.
const json &mapOf(const json &object, const char *name)
{
    if (!object.is_object())
        return emptyObject();
    const auto it = object.find(name);
    return it != object.end() && it->is_object() ? *it : emptyObject();
}

// Returns the member of any type; each caller checks the type it needs.
const json *memberOf(const json &object, const char *name)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(name);
    return it != object.end() ? &*it : nullptr;
}

// The map comes from mapOf, which always yields an object, so find is well defined here.
const std::string *lookup(const json &map, const std::string &key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? &it->get_ref<const std::string &>() : nullptr;
}

std::string without(const std::string &text, std::string_view dropped)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (dropped.find(c) == std::string_view::npos)
            out += c;
    return out;
}

// Text placed inside double quotes loses quotes, backslashes and line breaks so it cannot end the
// quoted string or the line.
std::string quoteSafe(const std::string &t)
{
    return without(t, "\r\n\"\\");
}
// Annotations go inside "(...)" after a column name, so spaces and parentheses go too: "max len
// (10)" becomes "maxlen10".
std::string annotationText(const std::string &t)
{
    return without(t, "\n\r \"()\\");
}
// A comment runs to the line end, so only line breaks need removing.
std::string commentText(const std::string &t)
{
    return without(t, "\r\n");
}

bool hasQuoteOrBackslash(const std::string &t)
{
    return t.find_first_of("\"\\") != std::string::npos;
}
bool usableName(const std::string &t)
{
    return !t.empty() && !hasQuoteOrBackslash(t);
}

struct Style
{
    bool multiLine = false;
    bool comments = false;
};

// A comment is added only when comments are on and the label is non-empty and differs from the
// column name.
std::string commentFor(const std::string &column, const json &labels, const Style &style)
{
    if (!style.comments)
        return {};
    const std::string *label = lookup(labels, column);
    if (!label || label->empty() || *label == column)
        return {};
    return " // " + commentText(*label);
}

// Builds "keyword V[variable]" followed by the usable column names, each with its cleaned
// annotation in parentheses. Columns ["A","B"] with annotation "x" for B give "CreateTable V[t] A
// B(x)", or with multiLine "CreateTable V[t] _", "A _" and "B(x)" on lines of their own. An empty
// variable is not refused here; callers check it.
std::optional<std::string> declaration(std::string_view keyword, const std::string &variable,
                                       const json *columns, const Style &style, const json &labels,
                                       const json &annotations)
{
    if (hasQuoteOrBackslash(variable) || !columns || !columns->is_array())
        return std::nullopt;
    std::vector<std::pair<std::string, std::string>> entries; // column, entry text
    for (const json &element : *columns) {
        if (!element.is_string() || !usableName(element.get_ref<const std::string &>()))
            continue;
        const std::string &column = element.get_ref<const std::string &>();
        std::string text = column;
        if (const std::string *annotation = lookup(annotations, column)) {
            const std::string cleaned = annotationText(*annotation);
            if (!cleaned.empty())
                text += "(" + cleaned + ")";
        }
        entries.emplace_back(column, std::move(text));
    }
    // When no column is usable, nothing is declared, and callers then leave out the variable.
    if (entries.empty())
        return std::nullopt;
    std::string out = std::string(keyword) + " V[" + variable + "]";
    if (!style.multiLine) {
        for (const auto &entry : entries)
            out += " " + entry.second;
        return out;
    }
    out += " _\r\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool last = i + 1 == entries.size();
        out += entries[i].second;
        if (!last)
            out += " _";
        // In multi-line style the comment follows the continuation marker, so the marker still
        // precedes the line end.
        out += commentFor(entries[i].first, labels, style);
        if (!last)
            out += "\r\n";
    }
    return out;
}

// Writes one Set line per usable field, such as Set V[s.F] "1" for field F with value 1. A value
// containing a double quote is cleared rather than escaped, and without emitAll empty or missing
// values give no line.
void assignments(std::string &out, const std::string &structure, const json *fields,
                 const json &values, bool emitAll, const Style &style, const json &labels)
{
    if (structure.empty() || !fields || !fields->is_array())
        return;
    for (const json &element : *fields) {
        if (!element.is_string() || !usableName(element.get_ref<const std::string &>()))
            continue;
        const std::string &field = element.get_ref<const std::string &>();
        const std::string *given = lookup(values, field);
        std::string value = given ? *given : std::string();
        if (value.find('"') != std::string::npos)
            value.clear();
        if (value.empty() && !emitAll)
            continue;
        out += "Set V[" + structure + "." + field + "] \"" + value + "\"";
        out += commentFor(field, labels, style);
        out += "\r\n";
    }
}

// Empty values are left out entirely; every argument line ends with a continuation for the next.
void argument(std::string &out, std::string_view name, const std::string &value)
{
    if (!value.empty())
        out += "  " + std::string(name) + ":=\"" + value + "\" _\r\n";
}

// Strips the last continuation so the call ends on its final argument; when no argument was
// written it strips the one after the call line itself.
void closeCall(std::string &out)
{
    constexpr std::string_view tail = " _\r\n";
    if (out.size() >= tail.size() && std::string_view(out).substr(out.size() - tail.size()) == tail)
        out.resize(out.size() - tail.size());
}

bool nonEmptyArray(const json *value)
{
    return value && value->is_array() && !value->empty();
}

Style styleOf(const json &payload)
{
    return {switchOf(payload, "multiLine", false), switchOf(payload, "comments", false)};
}

// Needs both variable names and a declarable structure. Builds an if block that declares the
// structure, creates and fills the table once, adds an empty row, and then shows a dropdown over
// the table.
std::optional<std::string> valueHelp(const json &payload, const json &ddl)
{
    const Style style = styleOf(payload);
    const std::string tableVar = textOf(ddl, "tableVar");
    const std::string structVar = textOf(ddl, "structVar");
    const auto decl = declaration("CreateStructure", structVar, memberOf(ddl, "columns"), style,
                                  mapOf(ddl, "columnLabels"), mapOf(ddl, "annotations"));
    if (tableVar.empty() || structVar.empty() || !decl)
        return std::nullopt;
    std::string indented;
    for (size_t i = 0; i < decl->size(); ++i) {
        indented += (*decl)[i];
        // After each CR LF in the declaration two spaces are added, so its continuation lines stay
        // indented inside the if block.
        if ((*decl)[i] == '\n' && i > 0 && (*decl)[i - 1] == '\r')
            indented += "  ";
    }
    const std::string &T = tableVar;
    const std::string &S = structVar;
    std::string out;
    out += "// read SAP value help\r\n";
    out += "if not V[" + T + "]\r\n\r\n";
    out += "  " + indented + "\r\n";
    out += "  CreateTable V[" + T + "] include=V[" + S + "]\r\n";
    out += "  CallVB mirelo.odata.read _\r\n";
    out += "    service:=\"" + textOf(ddl, "service") + "\" _\r\n";
    out += "    cache:=\"file\" _\r\n";
    out += "    result:=\"" + T + "\"\r\n";
    out += "\r\n  // plus one empty entry\r\n";
    out += "  Clear V[" + S + "]\r\n";
    out += "  AppendRow V[" + S + "] table=V[" + T + "]\r\n";
    out += "\r\nendif\r\n";
    out += "\r\n// display dropdown list\r\n";
    out += "Text (4,2) \"" + quoteSafe(textOf(ddl, "label")) + "\" size=18 -label\r\n";
    out += "DropDownList (4,21) table=V[" + T + "] -showKeys _\r\n";
    out += "  width=\"40\" refer=\"" + textOf(ddl, "refer") + "\"\r\n";
    return out;
}

// A missing, zero, negative, fractional or out-of-range size gives 20: 30 stays 30, 0 or 12.5 give
// 20, and an unsigned size is capped at 1000000000.
long long widthOf(const json &sizes, const std::string &column)
{
    const auto it = sizes.find(column);
    if (it == sizes.end())
        return 20;
    if (it->is_number_unsigned())
        return it->get<unsigned long long>() >= 1 && it->get<unsigned long long>() <= 1000000000ULL
                   ? static_cast<long long>(it->get<unsigned long long>())
                   : 20;
    if (it->is_number_integer() && it->get<long long>() >= 1)
        return it->get<long long>();
    return 20;
}

// Declares the result table and each expand table, then one read call. The expand argument lists
// the navigations and the result argument the main and expand tables, both in the same order: name
// ["nav1"] with var "x" gives result:="result,x".
std::optional<std::string> readBlock(const json &payload)
{
    const Style style = styleOf(payload);
    const std::string name = textOf(payload, "name", "result");
    const json *columns = memberOf(payload, "columns");
    const auto decl = declaration("CreateTable", name, columns, style,
                                  mapOf(payload, "columnLabels"), mapOf(payload, "annotations"));
    if (!decl)
        return std::nullopt;
    std::string out = *decl + "\r\n";
    std::vector<std::string> vars, navs;
    if (const json *expand = memberOf(payload, "expandTables"); expand && expand->is_array()) {
        for (const json &element : *expand) {
            const std::string var = textOf(element, "var");
            const std::string nav = textOf(element, "nav");
            // An expand entry needs both names and a declarable column list; an entry failing any
            // of these is skipped entirely, so the lists stay paired.
            if (var.empty() || nav.empty())
                continue;
            const auto d = declaration("CreateTable", var, memberOf(element, "columns"), style,
                                       mapOf(element, "labels"), mapOf(element, "annotations"));
            if (!d)
                continue;
            out += *d + "\r\n";
            vars.push_back(var);
            navs.push_back(nav);
        }
    }
    out += "\r\nCallVB mirelo.odata.read _\r\n";
    // The arguments go in this fixed order; an empty or non-string one is left out.
    for (const char *arg : {"service", "key", "filter", "top", "orderby"})
        argument(out, arg, textOf(payload, arg));
    if (!navs.empty()) {
        std::string joined;
        for (const std::string &nav : navs)
            joined += (joined.empty() ? "" : ",") + nav;
        argument(out, "expand", joined);
    }
    out += "  result:=\"" + name;
    for (const std::string &var : vars)
        out += "," + var;
    out += "\"";
    if (switchOf(payload, "renderTable", false) && columns && columns->is_array()) {
        const json &labels = mapOf(payload, "columnLabels");
        const json &sizes = mapOf(payload, "columnSizes");
        out += "\r\n\r\nTable (4,2) (20,80) name=\"" + name + "\" title=\"" +
               quoteSafe(textOf(payload, "title", name)) + "\"\r\n";
        // Here columns are filtered only by type, so a name with quotes still gets a Column line
        // with the quotes removed, and a label is looked up only when something remains of the
        // name.
        for (const json &element : *columns) {
            if (!element.is_string())
                continue;
            const std::string &column = element.get_ref<const std::string &>();
            const std::string n = quoteSafe(column);
            const std::string *label = n.empty() ? nullptr : lookup(labels, column);
            out += "Column \"" + (label ? quoteSafe(*label) : n) +
                   "\" size=" + std::to_string(widthOf(sizes, column)) + " name=\"" + n + "\"\r\n";
        }
    }
    return out;
}

// Declares the structure structName over columns and assigns it the given values (every
// column when emitAll), appending both to out; the name, or empty when nothing of the
// columns can be declared (then nothing is appended).
std::string filledStructure(std::string &out, const std::string &structName, const json *columns,
                            const json &labels, const json &annotations, const json &values,
                            bool emitAll, Style style)
{
    const auto decl =
        declaration("CreateStructure", structName, columns, style, labels, annotations);
    if (!decl)
        return {};
    out += *decl + "\r\n";
    assignments(out, structName, columns, values, emitAll, style, labels);
    return structName;
}

// A generated text as a block: it ends with a line end, so that whatever follows it (the
// rest of the caret's line, the next block) starts on a line of its own.
std::optional<std::string> asBlock(std::optional<std::string> text)
{
    // The size test guards the compare, so a text shorter than two characters, the empty one
    // included, gets a line end; nullopt passes through.
    if (text && (text->size() < 2 || text->compare(text->size() - 2, 2, "\r\n") != 0))
        *text += "\r\n";
    return text;
}

std::optional<std::string> generateTable(std::string_view payloadJson)
{
    const json payload = ParseJsonBounded(payloadJson);
    if (!payload.is_object())
        return std::nullopt;
    const json *ddl = memberOf(payload, "ddl");
    // The value help is chosen only when "dropdown" is true and "ddl" is an object; otherwise the
    // payload is read as a plain read block.
    if (switchOf(payload, "dropdown", false) && ddl && ddl->is_object())
        return valueHelp(payload, *ddl);
    return readBlock(payload);
}

// A service is required. The parameter and result variables are declared only when their columns
// are declarable; an undeclared one stays empty and argument leaves it out of the call.
std::optional<std::string> generateFunction(std::string_view payloadJson)
{
    const json payload = ParseJsonBounded(payloadJson);
    if (!payload.is_object())
        return std::nullopt;
    const std::string service = textOf(payload, "service");
    if (service.empty())
        return std::nullopt;
    const Style style = styleOf(payload);
    const std::string name = textOf(payload, "name", "func");
    std::string out, paramStruct, resultVar;
    const json *params = memberOf(payload, "params");
    if (nonEmptyArray(params)) {
        paramStruct = name + "_params";
        const auto decl =
            declaration("CreateStructure", paramStruct, params, style,
                        mapOf(payload, "paramLabels"), mapOf(payload, "paramAnnotations"));
        if (!decl) {
            paramStruct.clear();
        } else {
            out += *decl + "\r\n";
            // Parameter values are assigned only when given as an object, and empty values give no
            // Set line.
            if (const json *values = memberOf(payload, "paramValues");
                values && values->is_object())
                assignments(out, paramStruct, params, *values, false, style,
                            mapOf(payload, "paramLabels"));
        }
    }
    const json *result = memberOf(payload, "result");
    if (result && result->is_object() && result->contains("columns")) {
        resultVar = name + "_result";
        // "collection" chooses between a table and a single structure for the result.
        const bool collection = switchOf(*result, "collection", false);
        const auto decl = declaration(
            collection ? "CreateTable" : "CreateStructure", resultVar, memberOf(*result, "columns"),
            style, mapOf(payload, "resultLabels"), mapOf(payload, "resultAnnotations"));
        if (!decl)
            resultVar.clear();
        else
            out += *decl + "\r\n";
    }
    out += "CallVB mirelo.odata.execute _\r\n";
    argument(out, "service", service);
    argument(out, "method", textOf(payload, "method", "GET"));
    argument(out, "parameters", paramStruct);
    argument(out, "result", resultVar);
    closeCall(out);
    return out;
}

// Only create, update and delete are accepted. The key structure gets a Set line for every key,
// even an empty one; value structure lines follow "valuesEmitAll", on by default. Delete takes no
// values and create passes no key, although a key structure is still declared when keys are given.
std::optional<std::string> generateEntityOp(std::string_view payloadJson)
{
    const json payload = ParseJsonBounded(payloadJson);
    if (!payload.is_object())
        return std::nullopt;
    const std::string service = textOf(payload, "service");
    const std::string op = textOf(payload, "op");
    if (service.empty() || (op != "create" && op != "update" && op != "delete"))
        return std::nullopt;
    const Style style = styleOf(payload);
    const std::string name = textOf(payload, "name", "entity");
    const json &annotations = mapOf(payload, "annotations");
    std::string out, keyStruct, valueStruct;
    const json *keys = memberOf(payload, "keys");
    if (nonEmptyArray(keys))
        keyStruct = filledStructure(out, name + "_key", keys, mapOf(payload, "keyLabels"),
                                    annotations, mapOf(payload, "keyValues"), true, style);
    const json *values = memberOf(payload, "values");
    if (op != "delete" && nonEmptyArray(values))
        valueStruct = filledStructure(out, name + "_values", values, mapOf(payload, "valueLabels"),
                                      annotations, mapOf(payload, "valueValues"),
                                      switchOf(payload, "valuesEmitAll", true), style);
    out += "CallVB mirelo.odata." + op + " _\r\n";
    argument(out, "service", service);
    if (op != "create")
        argument(out, "key", keyStruct);
    if (op != "delete")
        argument(out, "values", valueStruct);
    closeCall(out);
    return out;
}

// Columns with quotes or backslashes are dropped first, and includeIndex refers to positions in
// what remains. Columns ["a", "b\"", "c"] with includeIndex [1] give "CreateTable V[n] a
// include=V[c]". Empty strings are kept here, unlike in declaration.
std::optional<std::string> insertCreateStructured(std::string_view structJson)
{
    const json payload = ParseJsonBounded(structJson);
    if (!payload.is_object())
        return std::nullopt;
    const json *type = memberOf(payload, "type");
    const json *name = memberOf(payload, "name");
    const json *columns = memberOf(payload, "columns");
    const json *include = memberOf(payload, "includeIndex");
    if (!type || !type->is_string() || !name || !name->is_string() || !columns ||
        !columns->is_array() || (include && !include->is_array()))
        return std::nullopt;
    std::vector<std::string> collected;
    for (const json &element : *columns)
        if (element.is_string() && !hasQuoteOrBackslash(element.get_ref<const std::string &>()))
            collected.push_back(element.get<std::string>());
    if (collected.empty())
        return std::nullopt;
    std::string out;
    if (type->get_ref<const std::string &>() == "table")
        out = "CreateTable V[";
    else if (type->get_ref<const std::string &>() == "structure")
        out = "CreateStructure V[";
    else
        return std::nullopt;
    // Only non-negative integers count as indices; floats and negatives never match.
    const auto included = [&](size_t index) {
        if (!include)
            return false;
        for (const json &v : *include)
            if ((v.is_number_unsigned() && v.get<unsigned long long>() == index) ||
                (v.is_number_integer() && !v.is_number_unsigned() && v.get<long long>() >= 0 &&
                 static_cast<size_t>(v.get<long long>()) == index))
                return true;
        return false;
    };
    out += name->get<std::string>() + "]";
    for (size_t i = 0; i < collected.size(); ++i)
        out += " " + (included(i) ? "include=V[" + collected[i] + "]" : collected[i]);
    return out;
}

} // namespace

// Each public generator is its private one with the result turned into a block by asBlock.
std::optional<std::string> GenerateTable(std::string_view payloadJson)
{
    return asBlock(generateTable(payloadJson));
}

std::optional<std::string> GenerateFunction(std::string_view payloadJson)
{
    return asBlock(generateFunction(payloadJson));
}

std::optional<std::string> GenerateEntityOp(std::string_view payloadJson)
{
    return asBlock(generateEntityOp(payloadJson));
}

std::optional<std::string> InsertCreateStructured(std::string_view structJson)
{
    return asBlock(insertCreateStructured(structJson));
}

} // namespace tovix::odata
