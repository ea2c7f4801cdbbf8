// Where every field of the block "TovixGuideInter" lives: the one place that knows offsets.
//
// Byte offsets from the start of the block; integers are 32-bit little endian. Sizes of
// strings are in bytes for ANSI fields and in code units for UTF-16 fields (terminator
// included). Offsets not listed here are reserved: neither read nor written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovix::hostlink::layout {

constexpr const char *kBlockName = "TovixGuideInter";
constexpr std::size_t kBlockSize = 1048576;

constexpr std::size_t kRuntimeWindow = 0;
constexpr std::size_t kScriptDirectory1 = 516; // then every 256 bytes, ANSI[256]
constexpr std::size_t kScriptDirectoryStride = 256;
constexpr std::size_t kScriptDirectoryBytes = 256;
constexpr std::size_t kScriptDirectory1InUse = 2052; // then every 4 bytes
constexpr std::size_t kVersionYear = 2072;
constexpr std::size_t kVersionQuarter = 2076;
constexpr std::size_t kVersionPatch = 2080;
constexpr std::size_t kVersionBeta = 2084;
constexpr std::size_t kUiLogMergeOption = 2092;
constexpr std::size_t kListEncoding = 2864; // 'X': ANSI, else UTF-8
constexpr std::size_t kDirectoryMode = 4144;
constexpr std::size_t kItemCount = 4148;
constexpr std::size_t kItemSize = 4152;
constexpr std::size_t kChunkCount = 4156;
constexpr std::size_t kDataArea = 4160;
constexpr std::size_t kDataAreaBytes = 18000;
constexpr std::size_t kDataAreaUnits = 8000;           // UTF-16 texts in the data area
constexpr std::size_t kSecondScriptDirectory1 = 22160; // then every 250 bytes, ANSI[250]
constexpr std::size_t kSecondScriptDirectoryBytes = 250;
constexpr std::size_t kSapWindow = 23676;
constexpr std::size_t kWysiwygWindow = 23680;
constexpr std::size_t kClientRect = 23684; // left, top, right, bottom
constexpr std::size_t kClipRect = 23700;
constexpr std::size_t kElementTopLeft = 23716; // two i16
constexpr std::size_t kLastMouse = 23724;      // two i16
constexpr std::size_t kDragMoved = 23728;
constexpr std::size_t kHitTestResult = 23756; // one byte
constexpr std::size_t kElementWidth = 23760;
constexpr std::size_t kElementHeight = 23764;
constexpr std::size_t kGridStepX = 23776;
constexpr std::size_t kGridStepY = 23780;
constexpr std::size_t kWysiwygScriptPath = 23784; // UTF-16[256]
constexpr std::size_t kPathUnits = 256;
constexpr std::size_t kHeightResizable = 24304;
constexpr std::size_t kWidthResizable = 24308;
constexpr std::size_t kSelectedCount = 24312;
constexpr std::size_t kNoGridSnap = 24328;
constexpr std::size_t kEditorMainWindow = 24332;
constexpr std::size_t kSyntaxScriptPath = 24336; // UTF-16[256]
constexpr std::size_t kSyntaxMessage = 24848;    // UTF-16[500]
constexpr std::size_t kSyntaxMessageUnits = 500;
constexpr std::size_t kSyntaxShortText = 25848; // UTF-16[100]
constexpr std::size_t kSyntaxShortTextUnits = 100;
constexpr std::size_t kSyntaxLine = 26048;
constexpr std::size_t kInputTraceOpen = 26052;
constexpr std::size_t kInputTraceList = 26056;
constexpr std::size_t kRuntimeTraceOpen = 26060;
constexpr std::size_t kRuntimeTraceList = 26064;
constexpr std::size_t kSapGuiRelease = 26068; // ANSI[16]
constexpr std::size_t kSapGuiPatch = 26084;   // ANSI[16]
constexpr std::size_t kSapGuiFurther = 26100; // ANSI[16]
constexpr std::size_t kSapGuiTextBytes = 16;
constexpr std::size_t kDebuggerWindow = 26116;
constexpr std::size_t kDebuggerWindow2 = 26120;
constexpr std::size_t kDebugHold = 26124;
constexpr std::size_t kDebugStop = 26128;
constexpr std::size_t kDebuggingEnabled = 26132;
constexpr std::size_t kDebugContinueAt = 26136;
constexpr std::size_t kDebugVariableFilter = 26140; // UTF-16[200]
constexpr std::size_t kDebugVariableFilterUnits = 200;
constexpr std::size_t kDebugText = 26540; // UTF-16[32000]
constexpr std::size_t kDebugTextUnits = 32000;
constexpr std::size_t kDebugCallDepth = 90540;
constexpr std::size_t kDebugSecondDepth = 90544;
constexpr std::size_t kDebugRuntimeStop = 90548;
constexpr std::size_t kDebugText2 = 90556; // UTF-16[33000]
constexpr std::size_t kDebugText2Units = 33000;
constexpr std::size_t kSequenceNumber = 156556;

constexpr std::uint8_t kAnsiMarker = 'X';

} // namespace tovix::hostlink::layout
