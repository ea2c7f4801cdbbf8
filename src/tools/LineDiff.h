// The line difference of two texts for the side-by-side compare window, computed with the
// dtl library (an O(ND) shortest edit script), and the changes it is made of.
#pragma once

#include <QStringList>

#include <vector>

namespace tovix::tools {

struct LineDiffRow
{
    enum class Kind { Same, Removed, Added };
    Kind kind = Kind::Same;
    int left = -1;  // 0-based line of the left text, -1 for an added line
    int right = -1; // 0-based line of the right text, -1 for a removed line
};

// A run of removed and added lines between two equal stretches.
struct LineChange
{
    int leftFirst = 0; // first left line of the change (or where it would be)
    int leftCount = 0;
    int rightFirst = 0;
    int rightCount = 0;
};

struct LineDiff
{
    std::vector<LineDiffRow> rows;
    std::vector<LineChange> changes;
};

LineDiff DiffLines(const QStringList &left, const QStringList &right);

} // namespace tovix::tools
