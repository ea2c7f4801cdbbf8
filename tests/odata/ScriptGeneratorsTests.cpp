// The code generators, byte for byte, as tables of payloads and the script text they give.
#include "odata/ScriptGenerators.h"

#include <gtest/gtest.h>

using namespace tovix::odata;

namespace {

// One table row: a name for the instantiated test, the generator to call, its JSON payload and the
// exact text expected.
struct Case
{
    // Used both by PrintTo and as the test name suffix in the instantiation below.
    const char *name;
    // Every generator under test shares this signature: a payload view in, script text out, or
    // nullopt when the payload is rejected.
    std::optional<std::string> (*generator)(std::string_view);
    // Held as std::string so a payload can be built at run time, as the deeply nested case is.
    std::string payload;
    std::optional<std::string> text; // nullopt: nothing generated
};

// Lets googletest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// Empty fixture; each case arrives through GetParam.
class ScriptGenerators : public ::testing::TestWithParam<Case>
{
};

// Worked indices from the rows: includeIndex counts empty columns, so index 2 in A, "", B picks B
// and leaves a doubled blank after A; only integer entries count, so 1.0 and "0" are ignored; and
// in a table display E"q is left out of CreateTable yet still gets a Column line named Eq.
TEST_P(ScriptGenerators, GiveTheExactText)
{
    const Case &c = GetParam();
    // Comparing optionals checks both that something was generated and, if so, every byte of it.
    EXPECT_EQ(c.generator(c.payload), c.text);
}

// The rows pin the generators' rules: a missing service, an upper-case op, a non-array
// includeIndex or a name with a quote gives nullopt; params with a quote, empty or non-string are
// dropped, and a structure left empty is omitted with its argument; the last argument line never
// ends in " _"; labels and titles lose CR, LF and quotes; annotation blanks are removed and
// parentheses added only once; a column size other than a positive integer becomes 20; values
// default to all being set.
const Case kCases[] = {
    // declarations
    {"multi_line_with_comment_and_annotation", &GenerateFunction,
     R"J({"service":"S","name":"flight","multiLine":true,"comments":true,"params":["CARRID","CONNID"],
         "paramLabels":{"CARRID":"Airline"},"paramAnnotations":{"CONNID":"key"}})J",
     "CreateStructure V[flight_params] _\r\nCARRID _ // Airline\r\nCONNID(key)\r\n"
     "CallVB mirelo.odata.execute _\r\n  service:=\"S\" _\r\n  method:=\"GET\" _\r\n"
     "  parameters:=\"flight_params\"\r\n"},
    {"label_equal_to_column_no_comment_label_with_break_on_one_line", &GenerateFunction,
     R"J({"service":"S","multiLine":true,"comments":true,"params":["A","B"],
         "paramLabels":{"A":"A","B":"two\r\nlines"}})J",
     "CreateStructure V[func_params] _\r\nA _\r\nB // twolines\r\n"
     "CallVB mirelo.odata.execute _\r\n  service:=\"S\" _\r\n  method:=\"GET\" _\r\n"
     "  parameters:=\"func_params\"\r\n"},
    {"structured_structure", &InsertCreateStructured,
     R"J({"type":"structure","name":"s","columns":["A"]})J", "CreateStructure V[s] A\r\n"},
    {"annotation_k_e_y_with_blanks", &GenerateFunction,
     R"J({"service":"S","params":["ID"],"paramAnnotations":{"ID":"k e y"},"method":"POST"})J",
     "CreateStructure V[func_params] ID(key)\r\nCallVB mirelo.odata.execute _\r\n"
     "  service:=\"S\" _\r\n  method:=\"POST\" _\r\n  parameters:=\"func_params\"\r\n"},
    // functions
    {"function_without_params_and_result", &GenerateFunction, R"J({"service":"S"})J",
     "CallVB mirelo.odata.execute _\r\n  service:=\"S\" _\r\n  method:=\"GET\"\r\n"},
    {"function_with_values_and_collection_result", &GenerateFunction,
     R"J({"service":"S","name":"avail","params":["Carrid","Fldate"],"paramValues":{"Carrid":"LH","Fldate":"x\"y"},
         "result":{"columns":["Connid","Price"],"collection":true},"resultAnnotations":{"Price":"(cur)"}})J",
     "CreateStructure V[avail_params] Carrid Fldate\r\nSet V[avail_params.Carrid] \"LH\"\r\n"
     "CreateTable V[avail_result] Connid Price(cur)\r\nCallVB mirelo.odata.execute _\r\n"
     "  service:=\"S\" _\r\n  method:=\"GET\" _\r\n  parameters:=\"avail_params\" _\r\n"
     "  result:=\"avail_result\"\r\n"},
    {"function_without_service", &GenerateFunction, R"J({"params":["A"]})J", std::nullopt},
    {"function_unusable_params_give_no_structure", &GenerateFunction,
     R"J({"service":"S","params":["a\"b","",5],"result":{"columns":[]}})J",
     "CallVB mirelo.odata.execute _\r\n  service:=\"S\" _\r\n  method:=\"GET\"\r\n"},
    // entity operations
    {"delete_default_name_single_key", &GenerateEntityOp,
     R"J({"op":"delete","service":"S","keys":["ID"]})J",
     "CreateStructure V[entity_key] ID\r\nSet V[entity_key.ID] \"\"\r\n"
     "CallVB mirelo.odata.delete _\r\n  service:=\"S\" _\r\n  key:=\"entity_key\"\r\n"},
    {"create_writes_no_key_argument", &GenerateEntityOp,
     R"J({"op":"create","service":"S","name":"c","keys":["ID"],"keyValues":{"ID":"7"},
         "values":["Name","City"],"valueValues":{"Name":"Ann"},"valuesEmitAll":false,
         "comments":true,"valueLabels":{"Name":"Full name"}})J",
     "CreateStructure V[c_key] ID\r\nSet V[c_key.ID] \"7\"\r\nCreateStructure V[c_values] Name "
     "City\r\n"
     "Set V[c_values.Name] \"Ann\" // Full name\r\nCallVB mirelo.odata.create _\r\n"
     "  service:=\"S\" _\r\n  values:=\"c_values\"\r\n"},
    {"update_emits_all_values_by_default", &GenerateEntityOp,
     R"J({"op":"update","service":"S","keys":["ID"],"values":["A","B"],"valueValues":{"B":"2"}})J",
     "CreateStructure V[entity_key] ID\r\nSet V[entity_key.ID] \"\"\r\n"
     "CreateStructure V[entity_values] A B\r\nSet V[entity_values.A] \"\"\r\nSet "
     "V[entity_values.B] \"2\"\r\n"
     "CallVB mirelo.odata.update _\r\n  service:=\"S\" _\r\n  key:=\"entity_key\" _\r\n"
     "  values:=\"entity_values\"\r\n"},
    {"op_in_upper_case", &GenerateEntityOp, R"J({"op":"DELETE","service":"S"})J", std::nullopt},
    {"op_without_service", &GenerateEntityOp, R"J({"op":"delete"})J", std::nullopt},
    // structured
    {"structured_empty_column_counts", &InsertCreateStructured,
     R"J({"type":"table","name":"t","columns":["A","","B"],"includeIndex":[2]})J",
     "CreateTable V[t] A  include=V[B]\r\n"},
    {"structured_include_index_must_be_integer", &InsertCreateStructured,
     R"J({"type":"table","name":"t","columns":["A","B"],"includeIndex":[1.0,"0"]})J",
     "CreateTable V[t] A B\r\n"},
    {"structured_other_type", &InsertCreateStructured,
     R"J({"type":"list","name":"t","columns":["A"]})J", std::nullopt},
    {"structured_include_not_array", &InsertCreateStructured,
     R"J({"type":"table","name":"t","columns":["A"],"includeIndex":2})J", std::nullopt},
    {"structured_no_usable_column", &InsertCreateStructured,
     R"J({"type":"table","name":"t","columns":["a\\b",1]})J", std::nullopt},
    // read blocks
    {"read_with_expand", &GenerateTable,
     R"J({"name":"flights","columns":["CARRID","CONNID"],"service":"S",
         "expandTables":[{"var":"bookings","nav":"ToBookings","columns":["BOOKID"]},{"var":"","nav":"X"},7]})J",
     "CreateTable V[flights] CARRID CONNID\r\nCreateTable V[bookings] BOOKID\r\n\r\n"
     "CallVB mirelo.odata.read _\r\n  service:=\"S\" _\r\n  expand:=\"ToBookings\" _\r\n"
     "  result:=\"flights,bookings\"\r\n"},
    {"read_all_arguments_default_name", &GenerateTable,
     R"J({"columns":["A"],"service":"S","key":"K","filter":"A eq 1","top":"10","orderby":"A","name":5})J",
     "CreateTable V[result] A\r\n\r\nCallVB mirelo.odata.read _\r\n  service:=\"S\" _\r\n"
     "  key:=\"K\" _\r\n  filter:=\"A eq 1\" _\r\n  top:=\"10\" _\r\n  orderby:=\"A\" _\r\n"
     "  result:=\"result\"\r\n"},
    {"read_with_table_display", &GenerateTable,
     R"J({"name":"t","columns":["A","B","C","D","E\"q"],"renderTable":true,"title":"My \"list\"",
         "columnLabels":{"A":"Alpha","E\"q":"Eq"},"columnSizes":{"A":12,"B":0,"C":-3,"D":7.5}})J",
     "CreateTable V[t] A B C D\r\n\r\nCallVB mirelo.odata.read _\r\n  result:=\"t\"\r\n\r\n"
     "Table (4,2) (20,80) name=\"t\" title=\"My list\"\r\n"
     "Column \"Alpha\" size=12 name=\"A\"\r\nColumn \"B\" size=20 name=\"B\"\r\n"
     "Column \"C\" size=20 name=\"C\"\r\nColumn \"D\" size=20 name=\"D\"\r\n"
     "Column \"Eq\" size=20 name=\"Eq\"\r\n"},
    {"read_without_columns", &GenerateTable, R"J({"service":"S"})J", std::nullopt},
    {"read_with_quote_in_name", &GenerateTable, R"J({"name":"a\"b","columns":["A"]})J",
     std::nullopt},
    // value help
    {"value_help_block", &GenerateTable,
     R"J({"dropdown":true,"multiLine":true,"ddl":{"tableVar":"carriers","structVar":"carrier",
         "service":"FLIGHT_SRV/Carriers","refer":"V[carrier.Carrid]","label":"Air\"line",
         "columns":["Carrid","Carrname"]}})J",
     "// read SAP value help\r\nif not V[carriers]\r\n\r\n"
     "  CreateStructure V[carrier] _\r\n  Carrid _\r\n  Carrname\r\n"
     "  CreateTable V[carriers] include=V[carrier]\r\n  CallVB mirelo.odata.read _\r\n"
     "    service:=\"FLIGHT_SRV/Carriers\" _\r\n    cache:=\"file\" _\r\n    "
     "result:=\"carriers\"\r\n"
     "\r\n  // plus one empty entry\r\n  Clear V[carrier]\r\n  AppendRow V[carrier] "
     "table=V[carriers]\r\n"
     "\r\nendif\r\n\r\n// display dropdown list\r\nText (4,2) \"Airline\" size=18 -label\r\n"
     "DropDownList (4,21) table=V[carriers] -showKeys _\r\n"
     "  width=\"40\" refer=\"V[carrier.Carrid]\"\r\n"},
    {"value_help_without_table_var", &GenerateTable,
     R"J({"dropdown":true,"ddl":{"structVar":"s","columns":["A"]},"columns":["A"]})J",
     std::nullopt},
    {"dropdown_without_ddl_object_is_a_read", &GenerateTable,
     R"J({"dropdown":true,"ddl":[],"columns":["A"]})J",
     "CreateTable V[result] A\r\n\r\nCallVB mirelo.odata.read _\r\n  result:=\"result\"\r\n"},
    // bad payloads
    {"not_json", &GenerateTable, "{", std::nullopt},
    {"empty", &GenerateFunction, "", std::nullopt},
    {"array", &GenerateEntityOp, "[]", std::nullopt},
    {"deeply_nested", &GenerateTable, std::string(100000, '[') + std::string(100000, ']'),
     std::nullopt},
};

// The lambda names each test after its row, so row names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptGenerators, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
