/*
 * Turns a condition that did not come to hold in time into a message for the test, with a picture
 * of the screen beside it.
 */
#include "screen_waits.h"

#include <QDir>
#include <QTest>

QString savedScreen(X11Session& x11, const QString& folder, const QString& name) {
    const QString path = folder + QStringLiteral("/%1.png").arg(name);
    if (!QDir().mkpath(folder) || !x11.grabScreen().save(path)) {
        return QStringLiteral("no screenshot could be saved");
    }
    return QStringLiteral("screen saved as %1").arg(path);
}

QString waitFor(X11Session& x11, const QString& folder, int timeoutMs,
                const std::function<bool()>& done, const QString& name,
                const std::function<QString()>& describe) {
    if (QTest::qWaitFor(done, timeoutMs)) {
        return {};
    }
    // describe() is called after the wait, so it can tell the last state reached.
    return QStringLiteral("%1 (waited %2 ms; %3)")
        .arg(describe())
        .arg(timeoutMs)
        .arg(savedScreen(x11, folder, name));
}
