// The fixed-size records of the lists the runtime hands over, and their decoding.
//
// Kinds 1 to 4: screen elements, grid view columns, toolbar buttons, table control columns.
// Fields marked "text" follow the list encoding of the block (ANSI in the editor's code
// page, or UTF-8; invalid UTF-8 shows as "[UTF-8 Fehler]"); all other strings are ANSI.
// Every string ends at its terminator or at the end of its field. The encoders write the
// same layout; the runtime simulator and the tests use them.
#pragma once

#include "platform/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::hostlink {

enum class ListKind { ScreenElements = 1, GridColumns = 2, ToolbarButtons = 3, TableColumns = 4 };

// The record size of a kind, 0 for anything else (the int form takes a kind off the wire).
std::size_t RecordSize(int kind);
inline std::size_t RecordSize(ListKind kind)
{
    return RecordSize(int(kind));
}

struct ListEncoding
{
    bool textsAreAnsi = false;                      // the block's marker 'X'
    int codePage = platform::defaultAnsiCodePage(); // the editor's ANSI code page
};

struct ScreenElement
{
    std::u16string type; // one character
    std::u16string text;
    std::u16string name; // technical field name
    std::int32_t row = 0, column = 0;
    std::int32_t second1 = 0, second2 = 0; // second pair
    std::int32_t third1 = 0, third2 = 0;   // third pair
    bool operator==(const ScreenElement &) const = default;
};

struct GridColumn
{
    std::u16string type;
    std::u16string title;
    std::u16string name;
    bool operator==(const GridColumn &) const = default;
};

struct ToolbarButton
{
    std::u16string type;
    std::u16string text;
    std::u16string name;
    std::u16string toolbar; // 4 bytes: "0" for a grid control's toolbar, else its number
    std::u16string secondText;
    std::u16string iconId;
    std::u16string further; // 4 bytes, only shown
    bool operator==(const ToolbarButton &) const = default;
};

struct TableColumn
{
    std::u16string name;    // offset 0, ANSI
    std::u16string title;   // offset 120, text
    std::u16string field;   // offset 240, ANSI (may begin with "tovix_")
    std::u16string further; // offset 360, text
    bool operator==(const TableColumn &) const = default;
};

// Decoding of one "text" field and of one ANSI field.
std::u16string DecodeText(const std::uint8_t *field, std::size_t size, const ListEncoding &enc);
std::u16string DecodeAnsi(const std::uint8_t *field, std::size_t size, int codePage);
// Strict UTF-8 to UTF-16; false on malformed input.
bool Utf8ToUtf16(std::string_view bytes, std::u16string &out);
std::string Utf16ToUtf8(std::u16string_view text);

// Decode count records from bytes (count * RecordSize(kind) bytes must be readable).
std::vector<ScreenElement> DecodeScreenElements(const std::uint8_t *bytes, std::size_t count,
                                                const ListEncoding &enc);
std::vector<GridColumn> DecodeGridColumns(const std::uint8_t *bytes, std::size_t count,
                                          const ListEncoding &enc);
std::vector<ToolbarButton> DecodeToolbarButtons(const std::uint8_t *bytes, std::size_t count,
                                                const ListEncoding &enc);
std::vector<TableColumn> DecodeTableColumns(const std::uint8_t *bytes, std::size_t count,
                                            const ListEncoding &enc);

// Encoders: write one record at out (RecordSize bytes, cleared first).
void EncodeScreenElement(const ScreenElement &e, std::uint8_t *out, const ListEncoding &enc);
void EncodeGridColumn(const GridColumn &c, std::uint8_t *out, const ListEncoding &enc);
void EncodeToolbarButton(const ToolbarButton &b, std::uint8_t *out, const ListEncoding &enc);
void EncodeTableColumn(const TableColumn &c, std::uint8_t *out, const ListEncoding &enc);

} // namespace tovix::hostlink
