#pragma once

// Waiting in a window test for what the screen should come to show, and saving the screen when
// it does not, so that a failure can be seen as the user would have seen it.

#include "x11_session.h"

#include <QString>

#include <functional>

// Saves what the whole screen shows as folder/name.png and says where it went.
QString savedScreen(X11Session& x11, const QString& folder, const QString& name);

// Waits up to timeoutMs until done() holds. Returns an empty text then, and otherwise what did
// not happen, as describe() says it, with the screen saved as folder/name.png.
QString waitFor(X11Session& x11, const QString& folder, int timeoutMs,
                const std::function<bool()>& done, const QString& name,
                const std::function<QString()>& describe);
