#pragma once

// Opens a top-level window where its form puts it, or as near as keeps it on the screen.

#include <QPoint>

class QWidget;

// Places window, a top-level widget not yet shown, so that its client area is at
// wantedClientPosition, or as near to it as lets the whole window, frame included, lie on the
// available area of the screen it opens on (see fittedClientPosition): the screen that holds
// wantedClientPosition, else the primary screen. Its size stays as it is.
//
// A window manager's frame is known only once the manager has framed the window. Until then
// the window is placed as if it had none, which is exact where no window manager runs. When
// the window first appears on the screen, it is placed once more with the frame it has got,
// should that give another place: a frame that would reach off the screen, or a manager that
// took the position for the frame's rather than the client area's. Later moves are left alone.
void placeOnScreen(QWidget& window, QPoint wantedClientPosition);
