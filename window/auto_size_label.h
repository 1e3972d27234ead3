#pragma once

// A text label whose size follows its text.

#include <QLabel>

// Keeps its top-left corner and takes the size its text needs in its font: once before it is
// first shown, whenever its font changes, and on every new caption.
class AutoSizeLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // Shows text in a size that fits it.
    void setCaption(const QString& text);

protected:
    bool event(QEvent* event) override;
};
