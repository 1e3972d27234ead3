#pragma once

// Return and keypad Enter click the focused push button, as on the desktop the form was made for.

#include <QObject>

class QWidget;

// Qt's push buttons outside dialogs answer Space alone; this filter makes Return and the keypad's
// Enter click a push button that has the keyboard focus, at the key's press, once per press: a
// held key's repeated presses click no more, as a held Space clicks once. A disabled button is
// never clicked, and a key held with Shift, Ctrl, Alt or Meta is left to the button as before.
class ReturnKeyClicks : public QObject {
    Q_OBJECT

public:
    // Makes the filter a child of window and installs it on every push button in it.
    static void installOnPushButtonsOf(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
