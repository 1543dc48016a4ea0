/*
 * Finds the top-left point for a new window frame inside the screen area that covers no open
 * window, and cascades it over the last open one when no such point exists.
 */
#include "screen/window_places.h"

#include <algorithm>
#include <optional>
#include <utility>

QPoint FreePlace(const QRect& room, QSize frame, const std::vector<QRect>& open, int gap, int down) {
    std::vector<QPoint> tries{room.topLeft() + QPoint(gap, gap)};
    for (const QRect& r : open) {
        int right = r.right() + 1 + gap, below = r.bottom() + 1 + gap;
        // With gap 8, an open rectangle at (8,8) sized 360 by 190 gives x 376 beside it and y 206
        // below it.
        tries.insert(tries.end(), {{right, r.top()}, {r.left(), below}, {room.left() + gap, below}, {right, room.top() + gap}});
    }
    auto free = [&](QPoint at) {
        QRect placed(at, frame);
        return room.contains(placed) &&
               std::none_of(open.begin(), open.end(), [&](const QRect& r) { return r.intersects(placed); });
    };
    std::optional<QPoint> best;
    for (QPoint at : tries)
        if (free(at) && (!best || std::make_pair(at.y(), at.x()) < std::make_pair(best->y(), best->x()))) best = at;
    if (best) return *best;
    return open.empty() ? tries.front() : open.back().topLeft() + QPoint(24, down);
}
