#pragma once

// Where a window's client area goes so that the whole window, frame included, lies on the
// screen.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// The client area's top-left corner for a window whose client area of clientSize is wanted at
// wantedClientPosition and whose frame adds frame around it (none on an X server without a
// window manager), on a screen whose windows may cover availableArea (the screen without its
// panels).
//
// The wanted position when the whole window, frame included, lies within availableArea there.
// Otherwise the window is moved as little as makes it lie within the area, along each axis on
// its own: back from the right or bottom edge, or onto the area where it starts before its
// left or top edge. Along an axis where the window is larger than the area, its frame starts
// where the area starts, so that the window's top-left part, which holds its controls, stays
// on the screen. The size never changes.
QPoint fittedClientPosition(const QRect& availableArea, const QMargins& frame,
                            QPoint wantedClientPosition, QSize clientSize);
