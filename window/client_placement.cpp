#include "client_placement.h"

#include <algorithm>

namespace {

// Where a stretch of length that wants to start at wanted starts so that it lies within the
// stretch of areaLength from areaStart, or as much of its start as fits does.
int fittedStart(int wanted, int length, int areaStart, int areaLength) {
    const int lastStart = areaStart + areaLength - length;
    return std::max(areaStart, std::min(wanted, lastStart));
}

} // namespace

QPoint fittedClientPosition(const QRect& availableArea, const QMargins& frame,
                            QPoint wantedClientPosition, QSize clientSize) {
    const QRect wantedWindow = QRect(wantedClientPosition, clientSize).marginsAdded(frame);
    const QPoint windowPosition(fittedStart(wantedWindow.x(), wantedWindow.width(),
                                            availableArea.x(), availableArea.width()),
                                fittedStart(wantedWindow.y(), wantedWindow.height(),
                                            availableArea.y(), availableArea.height()));
    return windowPosition + QPoint(frame.left(), frame.top());
}
