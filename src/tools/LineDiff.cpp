/*
 * Turns two line lists into a row-by-row alignment and a list of changes. Each distinct line gets
 * an integer id shared by both sides, and dtl computes the shortest edit script over those ids.
 * Its elements become Same, Removed and Added rows with running line counters. A second pass then
 * groups each run of rows that are not Same into one LineChange.
 */
#include "tools/LineDiff.h"

#include <dtl/dtl.hpp>

#include <QHash>

namespace tovix::tools {

LineDiff DiffLines(const QStringList &left, const QStringList &right)
{
    // Lines become numbers (equal lines, equal numbers), so dtl compares integers.
    QHash<QString, int> ids;
    // The id is the count of distinct lines seen so far, and the map is shared by both calls, so a
    // line found on both sides gets one id: left [a, b, c] and right [a, x, c] become [0, 1, 2]
    // and [0, 3, 2].
    const auto toIds = [&](const QStringList &lines) {
        std::vector<int> out;
        out.reserve(size_t(lines.size()));
        for (const QString &line : lines) {
            auto it = ids.constFind(line);
            if (it == ids.constEnd())
                it = ids.insert(line, int(ids.size()));
            out.push_back(it.value());
        }
        return out;
    };
    const std::vector<int> a = toIds(left);
    const std::vector<int> b = toIds(right);
    dtl::Diff<int, std::vector<int>> diff(a, b);
    diff.compose();

    LineDiff result;
    int l = 0;
    int r = 0;
    // Each element advances the counter of every side it takes a line from, so the left and right
    // numbers are the 0-based indexes into the input lists.
    for (const auto &element : diff.getSes().getSequence()) {
        LineDiffRow row;
        switch (element.second.type) {
        case dtl::SES_COMMON:
            row = {LineDiffRow::Kind::Same, l++, r++};
            break;
        case dtl::SES_DELETE:
            row = {LineDiffRow::Kind::Removed, l++, -1};
            break;
        case dtl::SES_ADD:
            row = {LineDiffRow::Kind::Added, -1, r++};
            break;
        }
        result.rows.push_back(row);
    }
    int nextLeft = 0;
    int nextRight = 0;
    // Before the first Same row nextLeft and nextRight are 0, and after one they point just past
    // it, so a change records where it starts on each side even when a side has no lines; the
    // example above yields one change {1, 1, 1, 1}.
    for (size_t i = 0; i < result.rows.size();) {
        const LineDiffRow &row = result.rows[i];
        if (row.kind == LineDiffRow::Kind::Same) {
            nextLeft = row.left + 1;
            nextRight = row.right + 1;
            ++i;
            continue;
        }
        LineChange change{nextLeft, 0, nextRight, 0};
        while (i < result.rows.size() && result.rows[i].kind != LineDiffRow::Kind::Same) {
            if (result.rows[i].kind == LineDiffRow::Kind::Removed)
                ++change.leftCount;
            else
                ++change.rightCount;
            ++i;
        }
        nextLeft = change.leftFirst + change.leftCount;
        nextRight = change.rightFirst + change.rightCount;
        result.changes.push_back(change);
    }
    return result;
}

} // namespace tovix::tools
