#include "client_placement.h"

#include <algorithm>

namespace {

// The start of a stretch of length, as near to wanted as lets it lie within the stretch of
// areaLength from areaStart; areaStart when it is longer than that stretch.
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
