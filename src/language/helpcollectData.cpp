// The compiled-in keyword table: 137 keywords in catalogue order with their categories and
// option runs. A range entry {u"shName", 1, 12} stands for shName1= ... shName12=. An
// option listed twice is stored twice.
#include "language/helpcollect.h"

#include <initializer_list>

namespace tovix::language {
namespace {

// One option of a catalogue row: either a single spelling or a numbered range that fillCatalogue
// expands.
struct RawOption
{
    // Points at a string literal in the table and is converted to a QString when the catalogue is
    // filled.
    const char16_t *text;
    int first = 0; // a range: text + first + "=" ... text + last + "="
    // Zero marks a single option taken verbatim; any other value makes text a range prefix,
    // expanded from first to last inclusive.
    int last = 0;
};

// One catalogue row. Its position in kCatalogue fixes its keyword number, and its options are
// stored in the order listed.
struct RawKeyword
{
    const char16_t *spelling;
    KeywordCategory category;
    // May be empty, as for else, endif and Screen, which gives the keyword an empty option run.
    std::initializer_list<RawOption> options;
};

// clang-format off
const RawKeyword kCatalogue[] = {
    /* 1 */ {u"Set", KeywordCategory::Ordinary, {{u"-alignRight"}, {u"-charCount"}, {u"-charPosition"}, {u"decimals="}, {u"decimalSeparator="}, {u"decryptWithKey="}, {u"groupSeparator="}, {u"-hashCode"}, {u"-lowerCase"}, {u"-pack"}, {u"pattern="}, {u"-position"}, {u"regex="}, {u"regexReplace="}, {u"regexReplaceFirst="}, {u"search="}, {u"-stringLength"}, {u"-unpack"}, {u"-upperCase"}}},
    /* 2 */ {u"encrypt", KeywordCategory::Ordinary, {{u"certificateThumbprint="}, {u"key="}, {u"to="}}},
    /* 3 */ {u"decrypt", KeywordCategory::Ordinary, {{u"certificateThumbprint="}, {u"key="}, {u"to="}}},
    /* 4 */ {u"del", KeywordCategory::Ordinary, {{u"-box"}, {u"-keepFunctionCode"}, {u"-text"}, {u"-triple"}, {u"-value"}, {u"-withBox"}}},
    /* 5 */ {u"pos", KeywordCategory::Ordinary, {{u"-box"}, {u"height="}, {u"-text"}, {u"-triple"}, {u"-value"}, {u"width="}}},
    /* 6 */ {u"if", KeywordCategory::Condition, {{u"and"}, {u"not"}, {u"or"}, {u"-strict"}, {u"Q[Client=xxx]"}, {u"Q[Database=xxx]"}, {u"Q[TovixVersion=yyyy Qx x]"}, {u"Q[InactiveScreen]"}, {u"Q[Language=x]"}, {u"Q[Page=xxxx]"}, {u"Q[Profile=xxx]"}, {u"Q[Role=xxx]"}, {u"Q[ScreenVariant=xxxx]"}, {u"Q[Status=xxxx]"}, {u"Q[StopRequest]"}, {u"Q[Transaction=xxxx]"}, {u"Q[User=xxx]"}}},
    /* 7 */ {u"else", KeywordCategory::Condition, {}},
    /* 8 */ {u"endif", KeywordCategory::Condition, {}},
    /* 9 */ {u"Using", KeywordCategory::Ordinary, {}},
    /* 10 */ {u"Enter", KeywordCategory::Ordinary, {{u"control="}, {u"event="}, {u"item="}, {u"onError="}, {u"process="}, {u"property", 1, 3}, {u"scrollToLine="}, {u"searchHelp="}, {u"searchHelpModal="}, {u"searcHhelpProcess="}, {u"shDest", 1, 12}, {u"shName="}, {u"shName", 1, 12}, {u"shSelName", 1, 12}, {u"shSelValue", 1, 12}, {u"table="}, {u"techName="}, {u"techName="}, {u"value", 1, 3}, {u"-visible"}, {u"wait="}}},
    /* 11 */ {u"Screen", KeywordCategory::Screen, {}},
    /* 12 */ {u"InputField", KeywordCategory::Ordinary, {{u"-alignRight"}, {u"-date"}, {u"default="}, {u"-dynamicLabel"}, {u"-encrypt"}, {u"-intensified"}, {u"-invisible"}, {u"-leadingSpace"}, {u"maxLength="}, {u"name="}, {u"-noLabel"}, {u"-noSearchHelp"}, {u"-numerical"}, {u"-proportionalFont"}, {u"-readOnly"}, {u"-required"}, {u"searchHelp="}, {u"searchHelpModal="}, {u"searcHhelpProcess="}, {u"shDest="}, {u"shDest", 1, 12}, {u"shName="}, {u"shName", 1, 12}, {u"shSelName", 1, 12}, {u"shSelValue", 1, 12}, {u"size="}, {u"techName="}, {u"-upperCase"}}},
    /* 13 */ {u"Box", KeywordCategory::Ordinary, {}},
    /* 14 */ {u"AppendFile", KeywordCategory::Ordinary, {{u"template="}}},
    /* 15 */ {u"BreakPoint", KeywordCategory::Ordinary, {}},
    /* 16 */ {u"ApplyGuiScript", KeywordCategory::Ordinary, {{u"template="}}},
    /* 17 */ {u"BoxSize", KeywordCategory::Ordinary, {}},
    /* 18 */ {u"ButtonSize", KeywordCategory::Ordinary, {}},
    /* 19 */ {u"CacheFile", KeywordCategory::Ordinary, {{u"-classLibrary"}, {u"localFileName="}}},
    /* 20 */ {u"Call", KeywordCategory::Ordinary, {{u"-bundle"}, {u"bundledRequests"}, {u"bundledRequests="}, {u"cache="}, {u"connection="}, {u"-currentUser"}, {u"deleteBundledRequests"}, {u"destination="}, {u"-dialog"}, {u"dll="}, {u"-dump"}, {u"export."}, {u"export="}, {u"import."}, {u"import="}, {u"importFromBundle="}, {u"in."}, {u"in="}, {u"object="}, {u"out."}, {u"out="}, {u"packageSize="}, {u"-parallelProcessing"}, {u"serverGroup="}, {u"-stdcall"}, {u"table."}, {u"table="}, {u"-try"}}},
    /* 21 */ {u"CallJS", KeywordCategory::Ordinary, {{u"="}}},
    /* 22 */ {u"CallJSasync", KeywordCategory::Ordinary, {{u"="}}},
    /* 23 */ {u"CallVBS", KeywordCategory::Ordinary, {{u"="}}},
    /* 24 */ {u"CallVBSasync", KeywordCategory::Ordinary, {{u"="}}},
    /* 25 */ {u"CallVB", KeywordCategory::Ordinary, {}},
    /* 26 */ {u"CallVBasync", KeywordCategory::Ordinary, {}},
    /* 27 */ {u"CallSQL", KeywordCategory::Ordinary, {{u"mode="}}},
    /* 28 */ {u"Process", KeywordCategory::Ordinary, {{u"="}}},
    /* 29 */ {u"ClearCallCache", KeywordCategory::Ordinary, {{u"cache="}}},
    /* 30 */ {u"Clear", KeywordCategory::Ordinary, {}},
    /* 31 */ {u"CheckBox", KeywordCategory::Ordinary, {{u"default="}, {u"-intensified"}, {u"name="}, {u"-readOnly"}, {u"techName="}}},
    /* 32 */ {u"CheckDate", KeywordCategory::Ordinary, {{u"set="}}},
    /* 33 */ {u"CloseFile", KeywordCategory::Ordinary, {}},
    /* 34 */ {u"ColumnHeader", KeywordCategory::Ordinary, {}},
    /* 35 */ {u"ColumnOrder", KeywordCategory::Ordinary, {}},
    /* 36 */ {u"ColumnSize", KeywordCategory::Ordinary, {}},
    /* 37 */ {u"ColumnWidth", KeywordCategory::Ordinary, {}},
    /* 38 */ {u"Comment", KeywordCategory::Ordinary, {}},
    /* 39 */ {u"Compress", KeywordCategory::Ordinary, {}},
    /* 40 */ {u"CompareText", KeywordCategory::Ordinary, {{u"text1="}, {u"text2="}}},
    /* 41 */ {u"ConvertText", KeywordCategory::Ordinary, {{u"fromCodePage="}, {u"toCodePage="}}},
    /* 42 */ {u"ConnectHTML", KeywordCategory::Ordinary, {{u"addobject="}, {u"callDevTools="}, {u"capturePreview="}, {u"checkItem="}, {u"checkItemVisible="}, {u"isOnline="}, {u"click="}, {u"-closeWindow"}, {u"cookie="}, {u"fromText="}, {u"getTitle="}, {u"getUrl="}, {u"index="}, {u"item="}, {u"jsonInput="}, {u"jsonOutput="}, {u"listElements="}, {u"name="}, {u"object="}, {u"objectname="}, {u"-pressEnter"}, {u"pressKey="}, {u"-reconnect"}, {u"run="}, {u"runResult="}, {u"searchBrowserWindow="}, {u"setHTMLfromText="}, {u"setTitle="}, {u"setUrl="}, {u"-showNames"}, {u"toText="}, {u"visible="}, {u"wait="}, {u"window="}, {u"zoomFactor="}}},
    /* 43 */ {u"Control", KeywordCategory::Ordinary, {{u"-closeOnHide"}, {u"-floating"}, {u"initFlag="}, {u"-invisible"}, {u"loadFromFile="}, {u"-maximize"}, {u"name="}, {u"-noTitleBar"}, {u"progID="}, {u"properties="}, {u"returnWindow="}, {u"-s10logon"}, {u"-scrollBars"}, {u"-silent"}, {u"title="}, {u"-topMost"}}},
    /* 44 */ {u"CloseControl", KeywordCategory::Ordinary, {{u"name="}}},
    /* 45 */ {u"CopyFile", KeywordCategory::Ordinary, {{u"destination="}, {u"-noCache"}, {u"source="}}},
    /* 46 */ {u"CopyText", KeywordCategory::Ordinary, {{u"-append"}, {u"-appendLine"}, {u"delimiter="}, {u"-fromClipboard"}, {u"fromDirectory="}, {u"fromFile="}, {u"fromScreen="}, {u"fromSharedText="}, {u"fromString="}, {u"fromStructure="}, {u"fromTable="}, {u"fromTemplate="}, {u"fromText="}, {u"-hexadecimal"}, {u"-json"}, {u"line="}, {u"-noCache"}, {u"-subDirectories"}, {u"-toClipboard"}, {u"toFile="}, {u"toScreen="}, {u"toSharedText="}, {u"toString="}, {u"toStructure="}, {u"toText="}, {u"toTable="}, {u"-utf8"}}},
    /* 47 */ {u"Column", KeywordCategory::Ordinary, {{u"-alignRight"}, {u"-checkBox"}, {u"-clickable"}, {u"-intensified"}, {u"keyColumn="}, {u"label="}, {u"name="}, {u"-numerical"}, {u"position="}, {u"process="}, {u"-proportionalFont"}, {u"-pushButton"}, {u"-readOnly"}, {u"searchHelp="}, {u"searchHelpModal="}, {u"searchHelpProcess="}, {u"shDest", 1, 3}, {u"shName="}, {u"shName", 1, 3}, {u"shSelName", 1, 3}, {u"shSelValue", 1, 3}, {u"size="}, {u"table="}, {u"techName="}, {u"-upperCase"}, {u"width="}}},
    /* 48 */ {u"DecimalSeparator", KeywordCategory::Ordinary, {{u"userDefault"}}},
    /* 49 */ {u"Default", KeywordCategory::Ordinary, {}},
    /* 50 */ {u"Enable", KeywordCategory::Ordinary, {{u"controls"}}},
    /* 51 */ {u"Disable", KeywordCategory::Ordinary, {{u"auto"}, {u"controls"}, {u"listDisplay"}, {u"return"}}},
    /* 52 */ {u"DropDownList", KeywordCategory::Ordinary, {{u"-hideKeys"}, {u"-hideText"}, {u"-noSort"}, {u"process="}, {u"-readOnly"}, {u"refer="}, {u"-showKeys"}, {u"table="}, {u"textFont="}, {u"textHeight="}, {u"textWeight="}, {u"width="}}},
    /* 53 */ {u"FieldSize", KeywordCategory::Ordinary, {{u"-scrollable"}}},
    /* 54 */ {u"File", KeywordCategory::Ordinary, {{u"alias="}}},
    /* 55 */ {u"GetFieldAttribute", KeywordCategory::Ordinary, {{u"buttonIcon="}, {u"buttonText="}, {u"buttonTooltip="}, {u"column="}, {u"columnNumber="}, {u"displayColumnNumber="}, {u"fCode="}, {u"fieldType="}, {u"header="}, {u"height="}, {u"protected="}, {u"row="}, {u"size="}, {u"techName="}, {u"text="}, {u"textColumn="}, {u"textRow="}, {u"width="}}},
    /* 56 */ {u"GetIntStat", KeywordCategory::Ordinary, {{u"toText="}, {u"user="}}},
    /* 57 */ {u"GetTableAttribute", KeywordCategory::Ordinary, {{u"firstVisibleRow="}, {u"lastRow="}, {u"lastVisibleRow="}}},
    /* 58 */ {u"GetGridValues", KeywordCategory::Ordinary, {{u"-prepare"}, {u"-selectAllRows"}, {u"selectedCells="}, {u"selectedRowCount="}}},
    /* 59 */ {u"GlobalTextReplace", KeywordCategory::Ordinary, {}},
    /* 60 */ {u"goto", KeywordCategory::Ordinary, {}},
    /* 61 */ {u"HistoryUpdate", KeywordCategory::Ordinary, {{u"off"}, {u"on"}}},
    /* 62 */ {u"Icon", KeywordCategory::Ordinary, {}},
    /* 63 */ {u"IgnoreWarning", KeywordCategory::Ordinary, {{u"toText="}}},
    /* 64 */ {u"Image", KeywordCategory::Ordinary, {{u"(toolbar)"}, {u"dial="}, {u"exe="}, {u"input="}, {u"-layoutRtl"}, {u"-noBuffer"}, {u"-noStretch"}, {u"-plain"}, {u"start="}, {u"textAngle="}, {u"textArea="}, {u"-textCenter"}, {u"textColor="}, {u"textFont="}, {u"textHeight="}, {u"textString="}, {u"textWeight="}, {u"-transparent"}, {u"viewHelp="}, {u"viewHelpHeight="}, {u"viewHelpPosition="}, {u"viewHelpWidth="}}},
    /* 65 */ {u"Include", KeywordCategory::Ordinary, {}},
    /* 66 */ {u"label", KeywordCategory::Ordinary, {}},
    /* 67 */ {u"Leave", KeywordCategory::Ordinary, {}},
    /* 68 */ {u"Link", KeywordCategory::Ordinary, {}},
    /* 69 */ {u"ListImage", KeywordCategory::Ordinary, {{u"dial="}, {u"exe="}, {u"input="}, {u"-noBuffer"}, {u"-noStretch"}, {u"ok"}, {u"-plain"}, {u"process="}, {u"start="}, {u"textArea="}, {u"-textCenter"}, {u"textColor="}, {u"textFont="}, {u"textHeight="}, {u"textString="}, {u"textWeight="}, {u"-transparent"}, {u"viewHelp="}, {u"viewHelpHeight="}, {u"viewHelpPosition="}, {u"viewHelpWidth="}}},
    /* 70 */ {u"LocalValueHelp", KeywordCategory::Ordinary, {{u"domain="}}},
    /* 71 */ {u"Mark", KeywordCategory::Ordinary, {{u"-black"}, {u"-blue"}, {u"-green"}, {u"image="}, {u"imageHeight="}, {u"imageWidth="}, {u"-red"}, {u"-text"}, {u"viewHelp="}, {u"viewHelpHeight="}, {u"viewHelpPosition="}, {u"viewHelpWidth="}, {u"-white"}, {u"-yellow"}}},
    /* 72 */ {u"Message", KeywordCategory::Ordinary, {{u"id="}, {u"number="}, {u"-ok"}, {u"-okCancel"}, {u"setVariable="}, {u"-statusline"}, {u"title="}, {u"type="}, {u"var", 1, 4}, {u"-yesNo"}}},
    /* 73 */ {u"NoDropDownList", KeywordCategory::Ordinary, {{u"-searchHelp"}}},
    /* 74 */ {u"NoInput", KeywordCategory::Ordinary, {{u"-searchHelp"}}},
    /* 75 */ {u"NoLeadingZeros", KeywordCategory::Ordinary, {}},
    /* 76 */ {u"NoScrollbar", KeywordCategory::Ordinary, {{u"-all"}}},
    /* 77 */ {u"NoTypeAheadSearch", KeywordCategory::Ordinary, {}},
    /* 78 */ {u"NoGroupBox", KeywordCategory::Ordinary, {}},
    /* 79 */ {u"NoAreaResize", KeywordCategory::Ordinary, {}},
    /* 80 */ {u"Numerical", KeywordCategory::Ordinary, {}},
    /* 81 */ {u"Offset", KeywordCategory::Ordinary, {{u"subscreen="}}},
    /* 82 */ {u"on", KeywordCategory::Ordinary, {{u"control="}, {u"event="}, {u"fcode="}, {u"item="}, {u"process="}}},
    /* 83 */ {u"OpenFile", KeywordCategory::Ordinary, {{u"-append"}, {u"delimiter="}, {u"-noCache"}, {u"-noDelimiter"}, {u"-output"}, {u"-utf8"}}},
    /* 84 */ {u"Parameter", KeywordCategory::Ordinary, {}},
    /* 85 */ {u"PlaySound", KeywordCategory::Ordinary, {{u"alias="}, {u"file="}}},
    /* 86 */ {u"ProcessingOption", KeywordCategory::Ordinary, {{u"continueOnPopup="}, {u"dateFormat="}, {u"debugJS="}, {u"debugRFC="}, {u"defaultScript="}, {u"directory", 1, 4}, {u"dotNetFramework="}, {u"dropDownListMouseWheel="}, {u"file="}, {u"historyFont="}, {u"historyFontSize="}, {u"historyFontWeight="}, {u"ieBrowserEmulation="}, {u"ignoreErrorOnNewScreen="}, {u"ignoreInfoPopup="}, {u"ignoreWarningOnNewScreen="}, {u"inputScriptTrace="}, {u"jsLibrary="}, {u"keepRFCSystem="}, {u"leadingSpace="}, {u"legacyVBScript="}, {u"maxStepCount="}, {u"maxWarnings="}, {u"numPadSeparator="}, {u"nwRfcTraceDirectory="}, {u"nwRfcTraceLevel="}, {u"-session"}, {u"returnOnError="}, {u"reloadJS="}, {u"rfcCodePage="}, {u"rfcDisconnect="}, {u"rfcTrace="}, {u"scriptCodePage="}, {u"searchHelpFunction="}, {u"searchHelpScripts="}, {u"searchHelpTransaction="}, {u"suspendScreenUpdates="}, {u"systemTrace="}, {u"tabOnEnter="}, {u"textBoxUTF8="}, {u"trailingSpace="}, {u"treatWarningAsErrors="}, {u"uiLog="}, {u"uiLogFile="}, {u"uiLogInterval="}, {u"uiLogLicense="}, {u"uiLogProject="}, {u"uiLogTransactions="}, {u"vbDirectory="}, {u"vbsLibrary="}}},
    /* 87 */ {u"PushButton", KeywordCategory::Ordinary, {{u"-disabled"}, {u"group="}, {u"-noFunctionKey"}, {u"-noIcon"}, {u"process="}, {u"-separator"}, {u"size="}, {u"(toolbar)"}}},
    /* 88 */ {u"RadioButton", KeywordCategory::Ordinary, {{u"default="}, {u"name="}, {u"-readOnly"}, {u"value="}}},
    /* 89 */ {u"ReadFile", KeywordCategory::Ordinary, {{u"-stripQuotationMarks"}}},
    /* 90 */ {u"RemoveFile", KeywordCategory::Ordinary, {}},
    /* 91 */ {u"RenameFile", KeywordCategory::Ordinary, {{u"newName="}, {u"oldName="}}},
    /* 92 */ {u"ReplaceText", KeywordCategory::Ordinary, {{u"from="}, {u"fromHexCode="}, {u"to="}, {u"toHexCode="}}},
    /* 93 */ {u"Required", KeywordCategory::Ordinary, {}},
    /* 94 */ {u"Retry", KeywordCategory::Ordinary, {{u"error"}, {u"on"}}},
    /* 95 */ {u"Return", KeywordCategory::Ordinary, {{u"-statusline"}}},
    /* 96 */ {u"ReturnValues", KeywordCategory::Ordinary, {}},
    /* 97 */ {u"RfcConnect", KeywordCategory::Ordinary, {{u"parameters="}}},
    /* 98 */ {u"SaveControl", KeywordCategory::Ordinary, {{u"name="}, {u"toFile="}}},
    /* 99 */ {u"SearchHelp", KeywordCategory::Ordinary, {{u"-none"}, {u"searchHelp="}, {u"searchHelpModal="}, {u"searchHelpProcess="}, {u"shDest", 1, 12}, {u"shName="}, {u"shName", 1, 12}, {u"shSelName", 1, 12}, {u"shSelValue", 1, 12}, {u"techName="}}},
    /* 100 */ {u"SearchText", KeywordCategory::Ordinary, {{u"string="}, {u"hexString="}, {u"fromOffset="}, {u"returnOffset="}}},
    /* 101 */ {u"SelectDirectory", KeywordCategory::Ordinary, {{u"directory="}, {u"name="}, {u"title="}}},
    /* 102 */ {u"SelectFile", KeywordCategory::Ordinary, {{u"directory="}, {u"filter="}, {u"-multiple"}, {u"name="}, {u"-save"}, {u"title="}}},
    /* 103 */ {u"SetCursor", KeywordCategory::Ordinary, {{u"offset="}}},
    /* 104 */ {u"SetLeftTab", KeywordCategory::Ordinary, {}},
    /* 105 */ {u"SetActiveTab", KeywordCategory::Ordinary, {}},
    /* 106 */ {u"Sort", KeywordCategory::Ordinary, {{u"colCount="}, {u"columns="}, {u"-descending"}, {u"-ignoreCase"}, {u"-linguistic"}, {u"locale="}, {u"orderBy="}, {u"-reverse"}, {u"rowCount="}, {u"table="}}},
    /* 107 */ {u"Start", KeywordCategory::Ordinary, {{u"directory="}, {u"operation="}, {u"parameters="}, {u"prefix="}, {u"suffix="}, {u"returnId="}}},
    /* 108 */ {u"TerminateProcess", KeywordCategory::Ordinary, {{u"id="}}},
    /* 109 */ {u"StatusMessage", KeywordCategory::Ordinary, {{u"addString="}, {u"-maximize"}, {u"position="}, {u"-remove"}, {u"-resetContent"}, {u"-setFocus"}, {u"-setMsgId"}, {u"size="}, {u"stopRequest="}, {u"systemMessages="}, {u"title="}, {u"toText="}}},
    /* 110 */ {u"Stop", KeywordCategory::Ordinary, {{u"script"}}},
    /* 111 */ {u"Tab", KeywordCategory::Ordinary, {}},
    /* 112 */ {u"Table", KeywordCategory::Ordinary, {{u"-columnSelection"}, {u"fixedColumns="}, {u"-markColumns"}, {u"-markRows"}, {u"name="}, {u"rows="}, {u"-rowSelection"}, {u"-singleColumnSelection"}, {u"-singleRowSelection"}, {u"title="}}},
    /* 113 */ {u"TableWidth", KeywordCategory::Ordinary, {}},
    /* 114 */ {u"Text", KeywordCategory::Ordinary, {{u"-border"}, {u"-fixedfont"}, {u"-intensified"}, {u"-label"}, {u"-proportional"}, {u"size="}}},
    /* 115 */ {u"TextBox", KeywordCategory::Ordinary, {{u"-keepInSync"}, {u"maxLines="}, {u"name="}, {u"-noVerticalScrollBar"}, {u"-noWordWrap"}, {u"-readOnly"}, {u"textFont="}, {u"textHeight="}, {u"textWeight="}}},
    /* 116 */ {u"TextReplace", KeywordCategory::Ordinary, {}},
    /* 117 */ {u"Tip", KeywordCategory::Ordinary, {}},
    /* 118 */ {u"Title", KeywordCategory::Ordinary, {}},
    /* 119 */ {u"TitlePrefix", KeywordCategory::Ordinary, {}},
    /* 120 */ {u"TitleSuffix", KeywordCategory::Ordinary, {}},
    /* 121 */ {u"UpperCase", KeywordCategory::Ordinary, {}},
    /* 122 */ {u"Using", KeywordCategory::Ordinary, {}},
    /* 123 */ {u"VersionNumber", KeywordCategory::Ordinary, {{u"systemId="}}},
    /* 124 */ {u"View", KeywordCategory::Ordinary, {{u"closeWindow="}, {u"directory="}, {u"-floating"}, {u"id="}, {u"-maximize"}, {u"operation="}, {u"parameters="}, {u"s10password="}, {u"s10user="}, {u"template="}, {u"-topmost"}}},
    /* 125 */ {u"ViewHelp", KeywordCategory::Ordinary, {{u"viewHelpHeight="}, {u"viewHelpPosition="}, {u"viewHelpWidth="}}},
    /* 126 */ {u"WebView", KeywordCategory::Ordinary, {{u"-closeOnHide"}, {u"-floating"}, {u"iconFile="}, {u"initFlag="}, {u"-invisible"}, {u"-maximize"}, {u"name="}, {u"-noUserZoom"}, {u"returnWindow="}, {u"title="}, {u"-topmost"}, {u"-transparent"}, {u"zoomFactor="}}},
    /* 127 */ {u"WindowPosition", KeywordCategory::Ordinary, {}},
    /* 128 */ {u"WindowSize", KeywordCategory::Ordinary, {}},
    /* 129 */ {u"CreateStructure", KeywordCategory::Ordinary, {{u"include="}}},
    /* 130 */ {u"CreateTable", KeywordCategory::Ordinary, {{u"include="}}},
    /* 131 */ {u"DeleteStructure", KeywordCategory::Ordinary, {}},
    /* 132 */ {u"DeleteTable", KeywordCategory::Ordinary, {}},
    /* 133 */ {u"ReadRow", KeywordCategory::Ordinary, {{u"fromIndex="}, {u"index="}, {u"-ignoreCase"}, {u"key="}, {u"match="}, {u"-regex"}, {u"returnIndex="}, {u"table="}, {u"toIndex="}}},
    /* 134 */ {u"UpdateRow", KeywordCategory::Ordinary, {{u"index="}, {u"table="}}},
    /* 135 */ {u"AppendRow", KeywordCategory::Ordinary, {{u"table="}}},
    /* 136 */ {u"DeleteRow", KeywordCategory::Ordinary, {{u"index="}, {u"table="}}},
    /* 137 */ {u"InsertRow", KeywordCategory::Ordinary, {{u"index="}, {u"table="}}},
};
// clang-format on

} // namespace

// Appends one spelling, one category and one option start per catalogue row, so the first three
// vectors stay parallel, and appends every expanded option to options. Starts count from the size
// options has on entry, and the constructor passes it empty, so they are absolute indexes: Set has
// 19 options, so encrypt starts at 19 and decrypt at 22.
void fillCatalogue(std::vector<QString> &spellings, std::vector<KeywordCategory> &categories,
                   std::vector<int> &optionStarts, std::vector<QString> &options)
{
    // Checked at compile time, so a row added past kMaxKeywords stops the build.
    static_assert(std::size(kCatalogue) <= helpcollect::kMaxKeywords);
    // Rows are read in table order, which becomes catalogue order and the keyword numbering from
    // 1.
    for (const RawKeyword &keyword : kCatalogue) {
        // Duplicated spellings such as Using (rows 9 and 122) become separate entries; the lookups
        // decide which one a word finds.
        spellings.push_back(QString::fromUtf16(keyword.spelling));
        categories.push_back(keyword.category);
        // Recorded before the row's options are appended, so a row without options gets the same
        // start as the next row, and OptionEnd sees an empty run.
        optionStarts.push_back(int(options.size()));
        for (const RawOption &option : keyword.options) {
            const QString text = QString::fromUtf16(option.text);
            // A single option may end in "=", start with "-" or be a bare word; its text is stored
            // unchanged.
            if (option.last == 0) {
                options.push_back(text);
                continue;
            }
            // An inclusive range: Message's {var, 1, 4} yields var1= var2= var3= var4=, and
            // Enter's {shName, 1, 12} yields twelve entries beside its separate shName= entry.
            for (int i = option.first; i <= option.last; ++i)
                options.push_back(text + QString::number(i) + u'=');
        }
    }
    // Q_ASSERT is compiled out in release builds, so only debug builds check that the expanded
    // table fits kMaxOptions.
    Q_ASSERT(options.size() <= size_t(helpcollect::kMaxOptions));
}

} // namespace tovix::language
