// The assistant's script code generators: pure functions from the page's JSON payload
// (UTF-8) to Tovix script text (UTF-8, CR LF line ends).
//
// Every text is a block that ends with a line end (also where the last line is the result
// argument of a call or a single declaration), so that two blocks inserted one after the
// other never run into one line; the insertion starts each block on a line of its own.
//
// nullopt means "nothing to insert" (the payload does not parse, a required member is
// missing or of the wrong kind, no usable column). Members of a wrong JSON type count as
// absent. The texts are exactly the ones the page's users know: CreateStructure and
// CreateTable declarations (one line, or one column per continuation line with label
// comments), Set lines for key and value structures, and CallVB calls of the control
// interface mirelo.odata with one named argument per continuation line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovix::odata {

// A read block (optionally with a Table display) or a value-help dropdown block.
std::optional<std::string> GenerateTable(std::string_view payloadJson);
// Parameter and result declarations and an execute call.
std::optional<std::string> GenerateFunction(std::string_view payloadJson);
// Key and value declarations and a create, update or delete call.
std::optional<std::string> GenerateEntityOp(std::string_view payloadJson);
// One CreateTable or CreateStructure line.
std::optional<std::string> InsertCreateStructured(std::string_view structJson);

} // namespace tovix::odata
