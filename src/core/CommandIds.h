// Every command id of the editor in one place: the ribbon, the menus, the keys, the context
// menus and the language menu all take their numbers from here, so no number is written
// twice. Ranges (first and last id, both inclusive) are reserved for menu entries built at
// run time. The language menu lives here too because the text table's language list names
// its commands.
#pragma once

namespace tovix::core::cmd {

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

// Right of the ribbon's tabs.
inline constexpr int ShowHelp = 32803;
inline constexpr int ShowHelpOverview = 35010; // a second id of the same command
inline constexpr int EditorManual = 32792;     // menu only: the About menu
inline constexpr int HelpDocumentation = 35323;
inline constexpr int AboutMenu = 35710;
inline constexpr int ShowVersion = 35709;
inline constexpr int SetLanguageMenu = 35706;
// One command per interface language, in the order of the language ids 1 to 10.
inline constexpr int SetLanguageFirst = 35800; // English
inline constexpr int SetLanguageLast = 35809;  // Italian
inline constexpr int StyleMenu = 35999;        // the style button has no command of its own

// Visual styles (ids 201 to 220); the ribbon offers these six.
inline constexpr int LookVs2008 = 206;
inline constexpr int LookWindows7 = 207;
inline constexpr int LookBlue = 215;
inline constexpr int LookBlack = 217;
inline constexpr int LookSilver = 219;
inline constexpr int LookAqua = 220;
inline constexpr int kRibbonLooks[] = {LookBlue, LookBlack,  LookSilver,
                                       LookAqua, LookVs2008, LookWindows7};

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

// Commands of the view and the caption bar.
inline constexpr int ShowSyntaxErrors = 218;
inline constexpr int GotoLine = 32804;
inline constexpr int EditFind = 57636;
inline constexpr int EditReplace = 57641;
inline constexpr int WordWrap = 35322;
inline constexpr int WrapInIf = 35426;
inline constexpr int InsertClient = 35596;
inline constexpr int InsertDatabase = 35597;
inline constexpr int InsertUser = 35595;
inline constexpr int InsertWinUser = 35598;
inline constexpr int InsertWindowSizeX = 35565;
inline constexpr int InsertWindowSizeY = 35564;

// Fixed entries of the context menus.
inline constexpr int ShowDocu = 32777;
inline constexpr int OpenFile = 32778;
inline constexpr int KeywordOptionsPlaceholder = 35014;
inline constexpr int OpenTemplateDirectory = 35438;
inline constexpr int AddToOwnTemplates = 35425;
inline constexpr int WatchVariableEntry = 40148; // debugger menu: watch the clicked variable

// Commands of this editor beyond the original set (ids above every range of the original).
inline constexpr int ReopenLastClosed = 38601;
inline constexpr int PinRecentFile = 38602; // pins or unpins the active script in Open Recent

// Ranges of entries built at run time.
inline constexpr int OwnTemplateFirst = 20001; // the user's templates
inline constexpr int OwnTemplateLast = 20099;
inline constexpr int ScreenListRangeSize = 999; // entries per screen list
inline constexpr int ElementFirst = 21001;      // screen elements by label text
inline constexpr int TechnicalElementFirst = 23001;
inline constexpr int GridColumnFirst = 24001;
inline constexpr int ToolbarButtonFirst = 25001;
inline constexpr int TableColumnFirst = 26001;
inline constexpr int KeywordOptionFirst = 35101; // options of the line's keyword
inline constexpr int KeywordOptionLast = 35201;
inline constexpr int CallParameterFirst = 35250; // parameters of a control-interface call
inline constexpr int CallParameterLast = 35270;
// The built-in insert commands: one id per row of their tables, from the first id on.
inline constexpr int CommandTemplateFirst = 36001;
inline constexpr int SystemVariableFirst = 36301;
inline constexpr int ControlCallFirst = 36401;

} // namespace tovix::core::cmd
