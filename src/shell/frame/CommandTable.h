// The editor's commands as data: every command id with its caption key, icon and kind, and
// the layout of the ribbon (application menu, quick access items, tabs with their panels,
// and the items at the right of the tabs).
//
// The ribbon, the status-bar prompts and the menus are all built from these tables, so a
// command is declared once. Handlers are not part of the table: each feature installs its
// own on the CommandRegistry.
#pragma once

#include <QString>
#include <QStringView>

#include <span>
#include <vector>

namespace tovix::shell {

namespace cmd {
// Application menu and quick access.
inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileClose = 57602;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int FilePrintSetup = 57606;
inline constexpr int FilePrint = 57607;
inline constexpr int FilePrintDirect = 57608;
inline constexpr int FilePrintPreview = 57609;
inline constexpr int AppExit = 57665;
inline constexpr int AppAbout = 57664;
// Right of the tabs.
inline constexpr int ShowHelp = 32803;
inline constexpr int HelpDocumentation = 35323;
inline constexpr int AboutMenu = 35710;
inline constexpr int ShowVersion = 35709;
inline constexpr int SetLanguageMenu = 35706;
inline constexpr int SetLanguageFirst = 35800; // English; ids 35800..35809 by language id - 1
inline constexpr int SetLanguageLast = 35809;
inline constexpr int StyleMenu = 35999; // the style button has no command of its own
inline constexpr int LookVs2008 = 206;
inline constexpr int LookWindows7 = 207;
inline constexpr int LookBlue = 215;
inline constexpr int LookBlack = 217;
inline constexpr int LookSilver = 219;
inline constexpr int LookAqua = 220;
// Home.
inline constexpr int EditPaste = 57637;
inline constexpr int EditCut = 57635;
inline constexpr int EditCopy = 57634;
inline constexpr int EditSelectAll = 57642;
inline constexpr int FileSaveAll = 35388;
inline constexpr int EditUndo = 57643;
inline constexpr int EditRedo = 57644;
inline constexpr int WindowManager = 131;
inline constexpr int WindowNew = 57648;
inline constexpr int EditCurrentScript = 35534;
inline constexpr int RefreshRuntime = 35375;
inline constexpr int Wysiwyg = 35692;
inline constexpr int PrettyPrint = 34779;
inline constexpr int Comment = 32780;
inline constexpr int InsertCommand = 32781;
inline constexpr int InsertIcon = 35405;
inline constexpr int CheckSyntax = 35377;
inline constexpr int Activate = 35402;
inline constexpr int EditInputScript = 35535;
inline constexpr int RuntimeTrace = 35712;
inline constexpr int ScriptTrace = 35711;
inline constexpr int Debug = 40123;
inline constexpr int WatchVariable = 40152;
inline constexpr int RunFromHere = 40153;
inline constexpr int SetBreakpoint = 40150;
inline constexpr int DeleteBreakpoints = 40145;
inline constexpr int ResetBreakpoints = 40132;
inline constexpr int StepInto = 40129;
inline constexpr int Step = 40128;
inline constexpr int Continue = 40130;
inline constexpr int Break = 40147;
inline constexpr int Stop = 40131;
// Tools.
inline constexpr int CompareFiles = 35422;
inline constexpr int MultiSyntaxCheck = 35458;
inline constexpr int Searching = 35439;
inline constexpr int ScreenElements = 35440;
inline constexpr int IncludedScripts = 35371;
inline constexpr int UsedVariables = 35301;
inline constexpr int TreeOfElements = 35424;
inline constexpr int DisplayActiveX = 33001;
inline constexpr int OData = 33100;
// Options.
inline constexpr int ViewStatusBar = 59393;
inline constexpr int ViewCaptionBar = 221;
inline constexpr int PinWindow = 35629;
inline constexpr int SaveWindowStates = 35456;
inline constexpr int WysiwygDebugMode = 35667;
inline constexpr int ChooseFont = 32782;
inline constexpr int DisplayLineNumbers = 35309;
inline constexpr int Coloring = 34801;
inline constexpr int ChooseColorsMenu = 35631;
inline constexpr int ColorText = 32786;
inline constexpr int ColorString = 32787;
inline constexpr int ColorKeyword = 32788;
inline constexpr int ColorOptions = 35320;
inline constexpr int ColorComment = 32789;
inline constexpr int ColorIfElseEndif = 32790;
inline constexpr int ColorScreen = 32791;
inline constexpr int ColorSquareBrackets = 32793;
inline constexpr int ColorRoundBrackets = 32794;
inline constexpr int PresetsMenu = 35675;
inline constexpr int PresetStandard = 35315;
inline constexpr int PresetPresentation = 35316;
inline constexpr int PresetUserDefined = 35318;
inline constexpr int FurtherOptions = 35700;
// Commands of the view and the caption bar (menus and keys, not on the ribbon).
inline constexpr int ShowSyntaxErrors = 218;
inline constexpr int GotoLine = 32804;
inline constexpr int EditFind = 57636;
inline constexpr int EditReplace = 57641;
inline constexpr int WordWrap = 35322;
inline constexpr int InsertClient = 35596;
inline constexpr int InsertDatabase = 35597;
inline constexpr int InsertUser = 35595;
inline constexpr int InsertWinUser = 35598;
inline constexpr int InsertWindowSizeX = 35565;
inline constexpr int InsertWindowSizeY = 35564;
} // namespace cmd

enum class CommandKind { Button, Check, Menu };

struct CommandSpec
{
    int id = 0;
    const char16_t *key = u""; // caption key; "_tooltip" appended gives the tooltip key
    const char *icon = "";     // IconFactory name
    CommandKind kind = CommandKind::Button;
    const char *shortcut = ""; // QKeySequence text, "" for none
};

struct PanelSpec
{
    const char16_t *key; // empty for a panel without name
    std::vector<int> ids;
};

struct CategorySpec
{
    const char16_t *key;
    std::vector<PanelSpec> panels;
};

// Every command, in no particular order.
std::span<const CommandSpec> allCommands();
const CommandSpec *findCommand(int id);

// The ribbon layout.
const std::vector<int> &applicationMenuIds(); // 0 is a separator
const std::vector<int> &quickAccessIds();
const std::vector<int> &rightOfTabsIds();
const std::vector<CategorySpec> &ribbonCategories();
// Sub-items of a menu button (empty for others).
std::vector<int> menuItemsOf(int id);

// Status-bar prompt of a command: the text of "cmd_<id>", empty when the table has none.
QString commandPrompt(int id);

} // namespace tovix::shell
