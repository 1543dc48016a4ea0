// Where a window without a place of its own opens.
#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

// The top-left corner for a window whose frame has the size `frame`: the first place, top to
// bottom and left to right, at the screen's corner or beside or below an open window (`open`,
// their frames in the order they opened), where it stays inside `room` and covers none of
// them; when there is none, over the last one, `down` pixels lower and a little to the
// right, so that its title and tool bars stay in sight (the window may not fit there).
QPoint FreePlace(const QRect& room, QSize frame, const std::vector<QRect>& open, int gap, int down);
