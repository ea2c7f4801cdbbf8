/*
 * Supplies fixed catalogues of insertable script text: command templates, system-variable
 * references and control-interface calls, each kept as constant rows of UTF-16 literals. On first
 * use, each catalogue is converted once into a function-local static vector: template rows become
 * CommandTemplate entries whose text is split into lines, and text rows become InsertText entries
 * tagged with one group. Command ids are handed out consecutively from a per-catalogue starting
 * constant in row order, so lookup by id is a subtraction plus a bounds check rather than a
 * search. The returned spans point into those statics and stay valid for the rest of the program.
 */
#include "language/CommandTemplates.h"

#include <vector>

namespace tovix::language {
namespace {

using G = TemplateGroup;

// One constant row of the template table; all four members point at or hold compile-time values,
// so the table needs no construction at run time.
struct TemplateRow
{
    // Display name of the template, also the key that FindCommandTemplateByName matches
    // case-insensitively; it can differ from the keyword, as in "goto / label" or "Retry On
    // Error".
    const char16_t *name;
    // Statement word passed through unchanged to the built CommandTemplate; its case can differ
    // from the name ("Breakpoint" against "BreakPoint").
    const char16_t *keyword;
    // Group the template is listed under; TemplateGroupCaption turns it into the heading text.
    G group;
    // Splitting keeps every character, so leading indentation (as in the Using row), trailing
    // spaces and lines starting with "//" all survive as ordinary template lines.
    const char16_t *lines; // lines separated by '\n'
};

// In command order. Placeholders: positions as (row,col), texts in double quotes, option
// names as the catalogue spells them.
constexpr TemplateRow kTemplateRows[] = {
    {u"AppendFile", u"AppendFile", G::FileHandling,
     u"AppendFile \"filename\" varnam1 varname2 varname3 ... \nif not Q[ok]\n"
     u"  // append not done\nendif"},
    {u"ApplyGuiScript", u"ApplyGuiScript", G::Actions, u"ApplyGuiScript \"scriptname.vbs\""},
    {u"Box", u"Box", G::Layout, u"Box (row1,col1) (row2,col2) \"Box title\""},
    {u"BoxSize", u"BoxSize", G::Layout, u"BoxSize G[Box title] (rows,columns)"},
    {u"ButtonSize", u"ButtonSize", G::Layout, u"ButtonSize P[Pushbutton text] (rows,columns)"},
    {u"CacheFile", u"CacheFile", G::FileHandling,
     u"CacheFile \"filename\" localFileName=\"localname\""},
    {u"Call", u"Call", G::Call,
     u"Call \"funcname\" In.Name1=\"par1\" In.Name2=\"par2\" ... Out.Name1=\"par1\" "
     u"Out.Name2=\"par2\" ... Table.Name1=\"tab1\" "},
    {u"CheckDate", u"CheckDate", G::Actions,
     u"CheckDate \"date\"\nif not Q[ok]\n\t//Wrong date\nendif"},
    {u"CheckBox", u"CheckBox", G::Layout,
     u"CheckBox (row,col) \"label\" name=\"varname\" default=\"X\""},
    {u"CloseFile", u"CloseFile", G::FileHandling, u"CloseFile \"filename\""},
    {u"ColumnHeader", u"ColumnHeader", G::TableLayout,
     u"ColumnHeader [table,column] \"new header\""},
    {u"ColumnOrder", u"ColumnOrder", G::TableLayout, u"ColumnOrder [table,column] position"},
    {u"ColumnSize", u"ColumnSize", G::TableLayout, u"ColumnSize [table,column] n"},
    {u"ColumnWidth", u"ColumnWidth", G::TableLayout, u"ColumnWidth [table,column] n"},
    {u"Comment", u"Comment", G::Layout, u"Comment (row1,col1) (row2,col2) \"text\""},
    {u"Compress", u"Compress", G::Layout, u"Compress (row1,col1) (row2,col2)"},
    {u"ConnectHTML", u"ConnectHTML", G::Actions,
     u"ConnectHTML name=\"windowname\" setUrl=\"https://...\""},
    {u"ConvertText", u"ConvertText", G::TablesAndStructures,
     u"ConvertText \"textname\" fromCodePage=\"1252\" toCodePage=\"65001\""},
    {u"CopyFile", u"CopyFile", G::FileHandling,
     u"CopyFile source=\"sourcefile\" destination=\"destinationfile\""},
    {u"CopyText", u"CopyText", G::TablesAndStructures,
     u"CopyText fromText=\"textname\" toString=\"varname\""},
    {u"DecimalSeparator", u"DecimalSeparator", G::SessionSettings,
     u"DecimalSeparator \",\"    // or: DecimalSeparator userDefault"},
    {u"Default", u"Default", G::FieldBehavior, u"Default F[field] \"value\""},
    {u"del", u"del", G::Layout, u"del F[field]    // or: del G[box] -withBox  or: del [table]"},
    {u"Enter", u"Enter", G::FlowControl, u"Enter \"/n\"    // or: Enter process=\"...\""},
    {u"FieldSize", u"FieldSize", G::Layout, u"FieldSize F[field] n"},
    {u"File", u"File", G::FileHandling, u"File \"filename\" alias=\"name\""},
    {u"GetFieldAttribute", u"GetFieldAttribute", G::FieldBehavior,
     u"GetFieldAttribute F[field] size=\"varname\" techName=\"varname2\""},
    {u"GetTableAttribute", u"GetTableAttribute", G::TableLayout,
     u"GetTableAttribute T[table] firstVisibleRow=\"varname\" lastVisibleRow=\"varname2\" "
     u"lastRow=\"varname3\""},
    {u"GlobalTextReplace", u"GlobalTextReplace", G::Layout,
     u"GlobalTextReplace \"old text\" \"new text\""},
    {u"goto / label", u"goto", G::FlowControl, u"goto labelname\nlabel labelname"},
    {u"HistoryUpdate", u"HistoryUpdate", G::FieldBehavior, u"HistoryUpdate F[field] off / on"},
    {u"if / else / endif", u"if", G::FlowControl,
     u"if Q[Transaction=xxxx]    // or: if V[varname=value]  or: if F[field] or: if "
     u"Q[role=rolename] ...\nendif"},
    {u"Image", u"Image", G::Layout, u"Image (row,col) \"imagefile.gif\""},
    {u"Include", u"Include", G::FlowControl, u"Include \"scriptname.txt\""},
    {u"InputField", u"InputField", G::Layout,
     u"InputField (row1,col1) \"label\" (row2,col2) size=\"n\" name=\"varname\" "
     u"techname=\"XXXX-NNNNN\""},
    {u"Leave", u"Leave", G::FlowControl, u"Leave"},
    {u"Link", u"Link", G::FieldBehavior,
     u"// please choose right format:\nLink F[field] \"https://...\"\n"
     u"Link [table,column] \"https://...\""},
    {u"ListImage", u"ListImage", G::Layout, u"ListImage (row,col) \"imagefile.gif\""},
    {u"Mark", u"Mark", G::FieldBehavior, u"Mark F[field] -red"},
    {u"Message", u"Message", G::Actions, u"Message \"message text\" -statusline"},
    {u"NoDropDownList", u"NoDropDownList", G::FieldBehavior, u"NoDropDownList F[field]"},
    {u"NoGroupBox", u"NoGroupBox", G::Layout, u"NoGroupBox G[box]"},
    {u"NoInput", u"NoInput", G::FieldBehavior,
     u"// Please choose the right format:\nNoInput F[field]\nNoInput [table,column]"},
    {u"NoLeadingZeros", u"NoLeadingZeros", G::FieldBehavior,
     u"// Please choose the right format:\nNoLeadingZeros F[field]\n"
     u"NoLeadingZeros [table,column]"},
    {u"NoScrollbar", u"NoScrollbar", G::Layout,
     u"NoScrollbar     // All scrollable areas within the screen become non-scrollable"},
    {u"Numerical", u"Numerical", G::FieldBehavior,
     u"// Please choose the right format:\nNumerical F[field]\nNumerical [table,column]"},
    {u"Offset", u"Offset", G::Layout, u"Offset (row,col)"},
    {u"on", u"on", G::FlowControl, u"on \"/11\" fcode=\"/nfcode\" process=\"...\""},
    {u"OpenFile", u"OpenFile", G::FileHandling,
     u"OpenFile \"filename\"\nif not Q[ok]\n  //open not done\nendif"},
    {u"Parameter", u"Parameter", G::FlowControl,
     u"Parameter PNAME  \"Defaultvalue\"  //  tip: use upper case names. A default value is "
     u"optional"},
    {u"PlaySound", u"PlaySound", G::Actions, u"PlaySound file=\"soundfile.wav\""},
    {u"pos", u"pos", G::Layout, u"pos F[field] (row,col)"},
    {u"Process", u"Process", G::FlowControl, u"Process =\"processname\""},
    {u"ProcessingOption", u"ProcessingOption", G::SessionSettings,
     u"ProcessingOption ignoreWarningOnNewScreen=\"On\""},
    {u"PushButton", u"PushButton", G::Layout,
     u"PushButton (row,column) \"Pushbutton text\" \"fcode\" process=\"...\"  // or: "
     u"(toolbar)"},
    {u"RadioButton", u"RadioButton", G::Layout,
     u"// Please choose the right format:\nRadioButton (row,col) \"label\" [field] "
     u"value=\"value\"\nRadioButton (row,col) \"label\" name=\"varname\" value=\"value\"   "
     u"// to define an Entravo variable"},
    {u"ReadFile", u"ReadFile", G::FileHandling,
     u"ReadFile \"filename\" varnam1 varname2 varname3 ... \nif not Q[ok]\n"
     u"  // end of file\nendif"},
    {u"RemoveFile", u"RemoveFile", G::FileHandling,
     u"RemoveFile \"filename\"\nif not Q[ok]\n  // remove not done\nendif"},
    {u"RenameFile", u"RenameFile", G::FileHandling,
     u"RenameFile oldname=\"sourcefile\"  newname=\"destinationfile\"\nif not Q[ok]\n"
     u"  // rename not done\nendif"},
    {u"Required", u"Required", G::FieldBehavior, u"Required F[field]"},
    {u"Retry On Error", u"Retry", G::FlowControl, u"Retry on error"},
    {u"Return", u"Return", G::FlowControl, u"Return \"message text\" -statusline"},
    {u"ReturnValues", u"ReturnValues", G::FlowControl,
     u"ReturnValues \"value1\" \"value2\" \"value3\""},
    {u"Screen", u"Screen", G::FlowControl, u"Screen program.screennumber"},
    {u"SelectDirectory", u"SelectDirectory", G::FileHandling,
     u"SelectDirectory name=\"varname\" title=\"Window title\" directory=\"startdirectory\""},
    {u"SelectFile", u"SelectFile", G::FileHandling,
     u"SelectFile name=\"varname\" title=\"Window title\" filter=\"*.txt\""},
    {u"Set", u"Set", G::Actions,
     u"// Please choose the right format:\nSet V[varname] \"value\"\nSet F[field] "
     u"\"&V[varname]\"\nSet V[varname] \"&V[a]\" + \"&V[b]\""},
    {u"SetCursor", u"SetCursor", G::FieldBehavior,
     u"// Please choose the right format:\nSetCursor F[field]\nSetCursor "
     u"cell[table,column,row]"},
    {u"StatusMessage", u"StatusMessage", G::Actions, u"StatusMessage addString=\"text\""},
    {u"Stop", u"Stop", G::FlowControl,
     u"Stop             //stop the interpretation of the remaining part of the script"},
    {u"Tab", u"Tab", G::Layout,
     u"// Please choose the right format:\nTab [tab] \"new tab text\"\nTab (row,col) \"label\""},
    {u"Table", u"Table", G::TableLayout,
     u"Table (row1,col1) (row2,col2) name=\"tablename\" title=\"Table title\" rows=\"10\""},
    {u"TableWidth", u"TableWidth", G::TableLayout, u"TableWidth [table] n"},
    {u"TerminateProcess", u"TerminateProcess", G::Actions,
     u"TerminateProcess id=\"&V[processid]\""},
    {u"Text", u"Text", G::Layout,
     u"// Please choose the right format:\nText F[field] \"new text\"\nText (row,col) \"text\""},
    {u"TextBox", u"TextBox", G::Layout, u"TextBox (row1,col1) (row2,col2) name=\"textname\""},
    {u"TextReplace", u"TextReplace", G::Layout, u"TextReplace \"old text\" \"new text\""},
    {u"Tip", u"Tip", G::FieldBehavior, u"Tip F[field] \"tooltip text\""},
    {u"Title", u"Title", G::Layout, u"Title \"new title\""},
    {u"TitlePrefix", u"TitlePrefix", G::Layout, u"TitlePrefix \"prefix\""},
    {u"UpperCase", u"UpperCase", G::FieldBehavior,
     u"// Please choose the right format:\nUpperCase F[field]\nUpperCase [table,column]"},
    {u"Using", u"Using", G::Call, u"  using PNAME = [fieldname]"},
    {u"VersionNumber", u"VersionNumber", G::SessionSettings,
     u"VersionNumber n    // for SAPWR caching. Increase it after you changed scripts"},
    {u"View", u"View", G::Layout, u"View (row1,col1) (row2,col2) \"filename.html\""},
    {u"WebView", u"WebView", G::Layout,
     u"WebView (row1,col1) (row2,col2) \"https://...\" name=\"viewname\""},
    {u"WindowSize", u"WindowSize", G::Layout, u"WindowSize (rows,columns)"},
    {u"AppendRow", u"AppendRow", G::TablesAndStructures, u"AppendRow V[strname] table=V[tabname]"},
    {u"Breakpoint", u"BreakPoint", G::FlowControl, u"Breakpoint"},
    {u"CallJS", u"CallJS", G::Call, u"CallJS result = functionname \"par1\" \"par2\""},
    {u"CallJSAsync", u"CallJSasync", G::Call,
     u"CallJSAsync result = functionname \"par1\" \"par2\""},
    {u"CallSQL", u"CallSQL", G::Call, u"CallSQL \"select statement\" mode=\"...\""},
    {u"CallVB", u"CallVB", G::Call, u"CallVB"},
    {u"CallVBAsync", u"CallVBasync", G::Call, u"CallVBAsync"},
    {u"CallVBS", u"CallVBS", G::Call, u"CallVBS result = functionname \"par1\" \"par2\""},
    {u"CallVBSAsync", u"CallVBSasync", G::Call,
     u"CallVBSAsync result = functionname \"par1\" \"par2\""},
    {u"Clear", u"Clear", G::TablesAndStructures, u"Clear V[varname*]"},
    {u"ClearCallCache", u"ClearCallCache", G::Call, u"ClearCallCache cache=\"cachename\""},
    {u"CloseControl", u"CloseControl", G::Actions, u"CloseControl name=\"controlname\""},
    {u"Column", u"Column", G::TableLayout,
     u"Column \"header\" size=\"10\" name=\"columnname\" table=\"V[tabname]\""},
    {u"CompareText", u"CompareText", G::TablesAndStructures,
     u"CompareText text1=\"textname1\" text2=\"textname2\""},
    {u"Control", u"Control", G::Layout,
     u"Control (row1,col1) (row2,col2) progID=\"...\" name=\"controlname\""},
    {u"CreateStructure", u"CreateStructure", G::TablesAndStructures,
     u"CreateStructure V[strname] field1 field2 field3"},
    {u"CreateTable", u"CreateTable", G::TablesAndStructures,
     u"CreateTable V[tabname] column1 column2 column3"},
    {u"Decrypt", u"decrypt", G::Actions, u"Decrypt V[varname] key=\"mykey\" to=V[varname2] "},
    {u"DeleteRow", u"DeleteRow", G::TablesAndStructures, u"DeleteRow table=V[tabname] index=k"},
    {u"DeleteStructure", u"DeleteStructure", G::TablesAndStructures, u"DeleteStructure V[strname]"},
    {u"DeleteTable", u"DeleteTable", G::TablesAndStructures, u"DeleteTable V[tabname]"},
    {u"Disable", u"Disable", G::FieldBehavior, u"Disable F[field]"},
    {u"DropDownList", u"DropDownList", G::Layout,
     u"DropDownList (row,col) \"tablename\" refer=\"F[field]\" width=\"20\""},
    {u"Encrypt", u"encrypt", G::Actions, u"Encrypt V[varname] key=\"mykey\" to=V[varname2] "},
    {u"GetGridValues", u"GetGridValues", G::NativeControls,
     u"GetGridValues selectedCells=\"varname\" selectedRowCount=\"varname2\""},
    {u"Icon", u"Icon", G::Layout, u"Icon (row,col) \"@0V@\""},
    {u"IgnoreWarning", u"IgnoreWarning", G::Actions, u"IgnoreWarning"},
    {u"InsertRow", u"InsertRow", G::TablesAndStructures,
     u"InsertRow V[strname] table=V[tabname] index=k"},
    {u"LocalValueHelp", u"LocalValueHelp", G::FieldBehavior,
     u"LocalValueHelp F[field] domain=\"domainname\""},
    {u"NoAreaResize", u"NoAreaResize", G::Layout, u"NoAreaResize"},
    {u"NoTypeAheadSearch", u"NoTypeAheadSearch", G::FieldBehavior, u"NoTypeAheadSearch"},
    {u"ReadRow", u"ReadRow", G::TablesAndStructures,
     u"ReadRow V[strname] table=V[tabname] index=k // key=keystring match=V[strmatch] "},
    {u"ReplaceText", u"ReplaceText", G::TablesAndStructures,
     u"ReplaceText \"textname\" from=\"old\" to=\"new\""},
    {u"RfcConnect", u"RfcConnect", G::Call, u"RfcConnect parameters=\"...\""},
    {u"SaveControl", u"SaveControl", G::Actions,
     u"SaveControl name=\"controlname\" toFile=\"filename\""},
    {u"SearchHelp", u"SearchHelp", G::FieldBehavior, u"SearcHhelp"},
    {u"SearchText", u"SearchText", G::TablesAndStructures,
     u"SearchText \"textname\" string=\"searchstring\" returnOffset=\"varname\""},
    {u"SetActiveTab", u"SetActiveTab", G::Layout, u"SetActiveTab [tab]"},
    {u"SetLeftTab", u"SetLeftTab", G::Layout, u"SetLeftTab [tab]"},
    {u"Sort", u"Sort", G::TablesAndStructures, u"Sort table=\"V[tabname]\" orderBy=\"column1\""},
    {u"Start", u"Start", G::Actions, u"Start \"program.exe\" parameters=\"...\""},
    {u"TitleSuffix", u"TitleSuffix", G::Layout, u"TitleSuffix \"suffix\""},
    {u"UpdateRow", u"UpdateRow", G::TablesAndStructures,
     u"UpdateRow V[strname] table=V[tabname] index=k"},
    {u"WindowPosition", u"WindowPosition", G::Layout, u"WindowPosition (row,col)"},
};

// One constant row of an insert-text table: the text to insert and the short description shown
// beside it.
struct TextRow
{
    // Inserted as it stands; placeholders such as "row:=" are left empty for the user to fill in.
    const char16_t *text;
    // Free text for display only; no lookup matches against it.
    const char16_t *description;
};

// System-variable references, each becoming an InsertText in the SystemVariables group; row order
// fixes their ids, counted from kFirstSystemVariableCommandId.
constexpr TextRow kSystemVariableRows[] = {
    {u"&V[_user]", u"user's name (e.g. BAKER)"},
    {u"&V[_language]", u"logon language (e.g. E)"},
    {u"&V[_transaction]", u"current transaction code (e.g. VA01)"},
    {u"&V[_transactionid]", u"unique id of the current transaction"},
    {u"&V[_title]", u"title of the current screen"},
    {u"&V[_database]", u"system id (e.g. PRD)"},
    {u"&V[_ashost]", u"application server host name"},
    {u"&V[_program]", u"program name of the current screen (e.g. SAPMV45A)"},
    {u"&V[_dynpro]", u"screen number of the current screen (e.g. 0101)"},
    {u"&V[_last_fcode]", u"last function code"},
    {u"&V[_homedir]", u"user's home directory"},
    {u"&V[_hostname]", u"name of this computer"},
    {u"&V[_sapgui_version]", u"version of the SAP GUI"},
    {u"&V[_sapgui_patch]", u"patch level of the SAP GUI"},
    {u"&V[_client]", u"logon client (e.g. 100)"},
    {u"&V[_fontsize_x]", u"width of a character cell in pixels"},
    {u"&V[_fontsize_y]", u"height of a character cell in pixels"},
    {u"&V[_screensize_x]", u"width of the screen in character cells"},
    {u"&V[_screensize_y]", u"height of the screen in character cells"},
    {u"&V[_cursorcol]", u"column of the cursor"},
    {u"&V[_cursorrow]", u"row of the cursor"},
    {u"&V[_cursorfieldname]", u"name of the field under the cursor"},
    {u"&V[_cursorfieldtechnname]", u"technical name of the field under the cursor"},
    {u"&V[_cursortabname]", u"name of the table under the cursor"},
    {u"&V[_cursortabtechname]", u"technical name of the table under the cursor"},
    {u"&V[_cursorcoltechname]", u"technical name of the table column under the cursor"},
    {u"&V[_tabrow]", u"table row of the cursor (visible rows)"},
    {u"&V[_tabcol]", u"table column of the cursor"},
    {u"&V[_tabrowabs]", u"absolute table row of the cursor"},
    {u"&V[_listline]", u"line number of the cursor in a list"},
    {u"&V[_liststring]", u"text of the list line under the cursor"},
    {u"&V[_listline(0)]", u"text of list line 0"},
    {u"&V[_listfirstvisiblerow]", u"first visible row of a list"},
    {u"&V[_listlastvisiblerow]", u"last visible row of a list"},
    {u"&V[_listlastrow]", u"last row of a list"},
    {u"&V[today_ymd]", u"today's date as yyyymmdd"},
    {u"&V[today_hms]", u"the current time as hhmmss"},
    {u"&V[today_user]", u"today's date in the user's date format"},
    {u"&V[today...]", u"today's date or time in a format of your choice"},
};

// Control-interface call lines, all filed under the NativeControls group whatever their
// description says; the description only names the kind of control for display, and row order
// fixes ids from kFirstControlCallCommandId.
constexpr TextRow kControlCallRows[] = {
    {u"CallVBAsync found = mirelo.GridControl.ClickCell row:= column:=", u"Grid control"},
    {u"CallVBAsync found = mirelo.GridControl.ClickCellByValue value:=", u"Grid control"},
    {u"CallVBAsync selected = mirelo.GridControl.ClickCurrentCell", u"Grid control"},
    {u"CallVBAsync mirelo.GridControl.CopyText", u"Grid control"},
    {u"CallVBAsync found = mirelo.GridControl.DoubleClickCell row:= column:=", u"Grid control"},
    {u"CallVBAsync found = mirelo.GridControl.DOubleclickCellByValue value:=", u"Grid control"},
    {u"CallVBAsync value = mirelo.GridControl.GetCellValue row:=  colid:=", u"Grid control"},
    {u"CallVB colcount = mirelo.GridControl.GetColumnCount", u"Grid control"},
    {u"CallVBAsync columnorder = mirelo.GridControl.GetColumnOrder", u"Grid control"},
    {u"CallVB rowcount = mirelo.GridControl.GetRowCount", u"Grid control"},
    {u"CallVB mirelo.GridControl.GetSelectedRows", u"Grid control"},
    {u"CallVB value = mirelo.GridControl.GetSelectedValue", u"Grid control"},
    {u"CallVBAsync rowCount = mirelo.GridControl.GridToTable tableName:=", u"Grid control"},
    {u"CallVBAsync rowCount = mirelo.GridControl.LoadAllRows", u"Grid control"},
    {u"CallVBAsync found = mirelo.GridControl.PressEnter", u"Grid control"},
    {u"CallVBAsync found = mirelo.GridControl.SelectAllRows", u"Grid control"},
    {u"CallVBAsync found = mirelo.GridControl.SelectCell row:= column:=", u"Grid control"},
    {u"CallVBAsync found = mirelo.GridControl.SelectCellByValue value:=", u"Grid control"},
    {u"CallVBAsync selected = mirelo.GridControl.SelectColumn", u"Grid control"},
    {u"CallVBAsync selected = mirelo.GridControl.SelectRow  row:=", u"Grid control"},
    {u"CallVBAsync index = mirelo.GridControl.SelectRowByValue value:=", u"Grid control"},
    {u"CallVBAsync found = mirelo.GridControl.SetCellValue row:= column:= value:=",
     u"Grid control"},
    {u"CallVBAsync success = mirelo.GridControl.SetColumnOrder columns:=", u"Grid control"},
    {u"CallVBAsync colFound = mirelo.GridControl.SetColumnWidth colId:= width:=", u"Grid control"},
    {u"CallVBAsync found = mirelo.GridControl.SetFocus", u"Grid control"},
    {u"CallVBAsync linecount = mirelo.TextControl.GetLineCount", u"Text control"},
    {u"CallVBAsync result = mirelo.TextControl.GetReadonly", u"Text control"},
    {u"CallVBAsync mirelo.TextControl.GetText", u"Text control"},
    {u"CallVBAsync found = mirelo.TextControl.SetReadonly", u"Text control"},
    {u"CallVBAsync newValue = mirelo.TextControl.SetText textName:=\"xyz\"", u"Text control"},
    {u"CallVBAsync found = mirelo.ToolbarControl.ClickButton", u"Toolbar control"},
    {u"CallVBAsync found = mirelo.ToolbarControl.SelectMenuitem", u"Toolbar control"},
    {u"CallVBAsync mirelo.TreeControl.CopyText", u"Tree control"},
    {u"CallVBAsync foundPath = mirelo.TreeControl.DoubleclickNodeByKey key:=", u"Tree control"},
    {u"CallVBAsync foundPath = mirelo.TreeControl.DoubleclickNodeByPath  path:=", u"Tree control"},
    {u"CallVB selnode = mirelo.TreeControl.GetSelectedItem", u"Tree control"},
    {u"CallVBAsync textno = mirelo.TreeControl.SelectNodeByKey key:=", u"Tree control"},
    {u"CallVBAsync foundPath = mirelo.TreeControl.SelectNodeByPath path:=", u"Tree control"},
    {u"CallVBAsync found = mirelo.TreeControl.SetFocus", u"Tree control"},
    {u"CallVBAsync mirelo.tovix.windowSendKeys mykeys:=\"{TAB} {ENTER}\"", u"Window"},
};

// Converts every template row, in table order, into a CommandTemplate; called only from the static
// initialiser in CommandTemplates, so it runs once.
std::vector<CommandTemplate> buildTemplates()
{
    std::vector<CommandTemplate> out;
    // Ids follow row position: the first row ("AppendFile") gets kFirstTemplateCommandId and the
    // third ("Box") gets that value plus 2, so inserting or moving a row changes the id of every
    // row after it.
    int id = kFirstTemplateCommandId;
    for (const TemplateRow &row : kTemplateRows) {
        // The multi-line text is split at each '\n'; the AppendFile row gives four lines: the
        // statement with its trailing space, "if not Q[ok]", "  // append not done" and "endif".
        // Values are given in the order id, name, keyword, lines, group.
        out.push_back({id++, QString::fromUtf16(row.name), QString::fromUtf16(row.keyword),
                       QString::fromUtf16(row.lines).split(u'\n'), row.group});
    }
    return out;
}

// Shared builder for both insert-text tables: the rows receive ids firstId, firstId+1, … in order,
// and every entry gets the same group.
std::vector<InsertText> buildTexts(std::span<const TextRow> rows, int firstId, G group)
{
    std::vector<InsertText> out;
    // FindInsertText relies on this numbering: it takes the first entry's id as the table's base
    // and indexes by difference.
    int id = firstId;
    for (const TextRow &row : rows)
        out.push_back(
            {id++, QString::fromUtf16(row.text), QString::fromUtf16(row.description), group});
    return out;
}

} // namespace

// Heading text for a group; the switch lists every group used by the tables here, so each of them
// gets a caption.
QString TemplateGroupCaption(TemplateGroup group)
{
    switch (group) {
    case G::Layout:
        return QStringLiteral("Layout");
    case G::TableLayout:
        return QStringLiteral("Table Layout");
    case G::FieldBehavior:
        return QStringLiteral("Field Behavior");
    case G::FlowControl:
        return QStringLiteral("Flow Control");
    case G::Actions:
        return QStringLiteral("Actions");
    case G::Call:
        return QStringLiteral("Call");
    case G::FileHandling:
        return QStringLiteral("File Handling");
    case G::TablesAndStructures:
        return QStringLiteral("Tables and Structures");
    case G::SessionSettings:
        return QStringLiteral("Session Settings");
    case G::SystemVariables:
        return QStringLiteral("System variables");
    case G::NativeControls:
        return QStringLiteral("Native Controls");
    }
    // Reached only for a value matching no case, such as an integer cast to TemplateGroup; the
    // caller then gets an empty caption.
    return {};
}

// Entry point to the template catalogue; FindCommandTemplate and FindCommandTemplateByName both go
// through it.
std::span<const CommandTemplate> CommandTemplates()
{
    // A function-local static is initialised once, on the first call, and the language guarantees
    // that initialisation happens once even with concurrent first calls; the span returned below
    // therefore never dangles.
    static const std::vector<CommandTemplate> templates = buildTemplates();
    return templates;
}

// System-variable texts, built once on first call and kept for the program's lifetime.
std::span<const InsertText> SystemVariables()
{
    // The group passed here is what files every row under the system-variables heading; the rows
    // themselves carry no group.
    static const std::vector<InsertText> texts =
        buildTexts(kSystemVariableRows, kFirstSystemVariableCommandId, G::SystemVariables);
    return texts;
}

// Control-interface call texts, built once on first call like the other two catalogues.
std::span<const InsertText> ControlInterfaceCalls()
{
    // Ids start at kFirstControlCallCommandId; FindInsertText tries this table only after the
    // system variables.
    static const std::vector<InsertText> texts =
        buildTexts(kControlCallRows, kFirstControlCallCommandId, G::NativeControls);
    return texts;
}

// Maps a command id back to its template in constant time, or nullptr when the id lies outside the
// template range.
const CommandTemplate *FindCommandTemplate(int commandId)
{
    const auto all = CommandTemplates();
    // With ids consecutive from kFirstTemplateCommandId, the offset is the row index:
    // kFirstTemplateCommandId + 2 gives index 2, the "Box" template.
    const int index = commandId - kFirstTemplateCommandId;
    // Both ends are checked: an id below the first gives a negative index, and one past the last
    // row gives an index equal to the size; each returns nullptr.
    if (index < 0 || index >= int(all.size()))
        return nullptr;
    return &all[size_t(index)];
}

// Linear search over the templates in table order, returning the first whose display name matches
// ignoring case, or nullptr.
const CommandTemplate *FindCommandTemplateByName(QStringView name)
{
    for (const CommandTemplate &t : CommandTemplates()) {
        // Only the name is compared, never the keyword: "breakpoint" finds the "Breakpoint" row,
        // but "goto" finds nothing because that row is named "goto / label".
        if (name.compare(t.name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// Resolves a command id to an entry in either insert-text table, or nullptr when neither table's
// id range contains it.
const InsertText *FindInsertText(int commandId)
{
    // Tables are tried in this order, so if the two id ranges ever overlapped, a system variable
    // would win over a control call.
    for (auto table : {SystemVariables(), ControlInterfaceCalls()}) {
        // The base id is read from the table's first entry rather than from the starting constant;
        // front() is well-defined here because each table is built from a non-empty constant
        // array. Example: kFirstSystemVariableCommandId + 2 gives index 2, "&V[_transaction]".
        const int index = commandId - table.front().commandId;
        // An index outside this table only moves the search on to the next one; nullptr follows
        // when no table holds it.
        if (index >= 0 && index < int(table.size()))
            return &table[size_t(index)];
    }
    return nullptr;
}

} // namespace tovix::language
