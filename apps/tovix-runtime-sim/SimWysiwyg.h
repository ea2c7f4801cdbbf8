// The simulated SAP screen's pixel geometry, shared by its window and by the WYSIWYG play
// (SimWysiwyg.cpp): where each screen element lies in client pixels, given the scenario's
// cell size. Rows and columns count from 1; a cell's pixel is its centre.
#pragma once

#include "hostlink/ListRecords.h"

#include <utility>

namespace tovix::runtimesim {

constexpr int kScreenOriginX = 8;  // left edge of column 1
constexpr int kScreenOriginY = 52; // top edge of row 1 (below the status and title lines)
constexpr int kScreenWidth = 900, kScreenHeight = 600; // the client area, headless

struct PixelRect
{
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// The element's rectangle as the window draws it (a box: its frame, from its first row's
// middle to its second pair's cell).
PixelRect ElementPixels(const hostlink::ScreenElement &e, int cellWidth, int cellHeight);
// The centre pixel of a cell.
std::pair<int, int> CellCentre(int row, int column, int cellWidth, int cellHeight);

} // namespace tovix::runtimesim
