#pragma once

// A number field that takes any typed number and limits it to its range.

#include <QSpinBox>

// QSpinBox rejects keystrokes that would leave its range, so "250" in a field of 1 to 200 ends
// as "25". This field accepts every keystroke instead:
// - text that is a whole number becomes the value, limited to the range ("250" gives 200,
//   "-5" and "0" give 1);
// - any other text (empty, a lone sign, letters) leaves the value in force, and leaving the
//   field shows that value again;
// - value() is always a whole number within the range.
// A number is an optional sign and the digits 0 to 9, whatever the locale: no group or decimal
// separators, so "1,5" or, in German, "1.5" is no number rather than 15. The field shows its
// value in those digits too.
class ClampingSpinBox : public QSpinBox {
    Q_OBJECT

public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString& text, int& position) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
    // Leaves text as typed; QAbstractSpinBox's own fixup drops the locale's group separators,
    // which would join the digits around them into one number.
    void fixup(QString& text) const override;
};
