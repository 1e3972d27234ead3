#include "clamping_spin_box.h"

#include <optional>

namespace {

// Text that is an optional sign followed by decimal digits, with blanks around it allowed. The
// number saturates at the limits of long long, which lie far outside any field's range.
std::optional<long long> wholeNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype position = 0;
    bool negative = false;
    if (position < trimmed.size() && (trimmed[position] == u'+' || trimmed[position] == u'-')) {
        negative = trimmed[position] == u'-';
        ++position;
    }
    if (position == trimmed.size()) {
        return std::nullopt;
    }
    constexpr long long SATURATED = 1'000'000'000'000LL;
    long long magnitude = 0;
    for (; position < trimmed.size(); ++position) {
        const QChar c = trimmed[position];
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        magnitude = std::min(SATURATED, magnitude * 10 + (c.unicode() - u'0'));
    }
    return negative ? -magnitude : magnitude;
}

} // namespace

QValidator::State ClampingSpinBox::validate(QString& text, int& /*position*/) const {
    // Never Invalid: every keystroke and every paste is taken. Only a number changes the value.
    return wholeNumber(text) ? QValidator::Acceptable : QValidator::Intermediate;
}

int ClampingSpinBox::valueFromText(const QString& text) const {
    const std::optional<long long> number = wholeNumber(text);
    if (!number) {
        return value();
    }
    return static_cast<int>(std::clamp<long long>(*number, minimum(), maximum()));
}

QString ClampingSpinBox::textFromValue(int value) const { return QString::number(value); }

void ClampingSpinBox::fixup(QString& /*text*/) const {}
