#include "reference_model.h"

#include <algorithm>
#include <string>

namespace kristall::reference {

TFELD& ReferenceModel::cell(std::int32_t CX, std::int32_t CY) {
    return s_.KFELD.at(static_cast<std::size_t>(CX)).at(static_cast<std::size_t>(CY));
}

std::vector<bool>::reference ReferenceModel::claimedThisStep(std::int32_t CX, std::int32_t CY) {
    return claimedThisStep_.at(static_cast<std::size_t>(CX * 500 + CY));
}

void ReferenceModel::MARKIEREN(std::int32_t MX, std::int32_t MY, std::uint8_t GRAU) {
    const Colour colour = ((Colour{GRAU} * 256 + GRAU) * 256) + GRAU;
    surroundings_.picture().set(MX, MY, pixelOf(colour));
}

void ReferenceModel::SETZEN(std::uint8_t CRYSTAL) {
    const std::int32_t SX = s_.random.draw(500);
    const std::int32_t SY = s_.random.draw(500);
    TFELD& C = cell(SX, SY);
    if (C.KRISTALL) {
        return;
    }
    s_.ANZAHL = s_.ANZAHL + 1;
    s_.KNR = static_cast<std::uint8_t>(s_.KNR + 1);
    for (std::size_t J = 0; J < 4; ++J) {
        s_.VK.at(CRYSTAL).at(J) = static_cast<std::int8_t>(s_.random.draw(s_.SPEEDANZ));
    }
    C.NR = CRYSTAL;
    C.KRISTALL = true;
    C.NEU = true;
    C.GRAU = static_cast<std::uint8_t>(s_.random.draw(200) + 25);
    MARKIEREN(SX, SY, C.GRAU);
    C.V1 = s_.VK.at(CRYSTAL).at(0);
    C.V2 = s_.VK.at(CRYSTAL).at(1);
    C.V3 = s_.VK.at(CRYSTAL).at(2);
    C.V4 = s_.VK.at(CRYSTAL).at(3);
}

void ReferenceModel::WachsenButtonClick() {
    s_.ANZAHL = 0;
    s_.ALLE = 250000;
    const Settings settings = surroundings_.readSettings();
    s_.SPEEDANZ = static_cast<std::uint8_t>(settings.speed);
    s_.KANZ = static_cast<std::uint8_t>(settings.crystalCount);
    s_.PAUSE = static_cast<std::uint8_t>(settings.pause);
    for (X = 0; X <= 499; ++X) {
        for (Y = 0; Y <= 499; ++Y) {
            TFELD& C = cell(X, Y);
            C.KRISTALL = false;
            C.NEU = false;
            C.GRAU = 0;
            C.V1 = static_cast<std::int8_t>(s_.SPEEDANZ);
            C.V2 = static_cast<std::int8_t>(s_.SPEEDANZ);
            C.V3 = static_cast<std::int8_t>(s_.SPEEDANZ);
            C.V4 = static_cast<std::int8_t>(s_.SPEEDANZ);
        }
    }
    s_.KNR = 0;
    surroundings_.picture().reset();
    SETZEN(static_cast<std::uint8_t>(s_.KNR + 1));
    s_.SCHRITT = 0;
    surroundings_.setTimerEnabled(true);
}

void ReferenceModel::claim(TFELD& C, std::int32_t NX, std::int32_t NY) {
    TFELD& N = cell(NX, NY);
    N.KRISTALL = true;
    s_.ANZAHL = s_.ANZAHL + 1;
    N.NR = C.NR;
    N.NEU = true;
    N.GRAU = C.GRAU;
    MARKIEREN(NX, NY, C.GRAU);
    NR = C.NR;
    N.V1 = s_.VK.at(NR).at(0);
    N.V2 = s_.VK.at(NR).at(1);
    N.V3 = s_.VK.at(NR).at(2);
    N.V4 = s_.VK.at(NR).at(3);
    claimedThisStep(NX, NY) = true;
}

void ReferenceModel::KristallTimerTimer() {
    s_.SCHRITT = s_.SCHRITT + 1;
    if (s_.SCHRITT % s_.PAUSE == 0 && s_.KNR < s_.KANZ) {
        SETZEN(static_cast<std::uint8_t>(s_.KNR + 1));
    }
    std::fill(claimedThisStep_.begin(), claimedThisStep_.end(), false);
    for (X = 0; X <= 499; ++X) {
        for (Y = 0; Y <= 499; ++Y) {
            TFELD& C = cell(X, Y);
            if (!C.NEU) {
                continue;
            }
            if (s_.update == UpdateRule::NextStep && claimedThisStep(X, Y)) {
                continue;
            }
            if (Y > 0 && C.V1 == 0 && !cell(X, Y - 1).KRISTALL) {
                claim(C, X, Y - 1);
            }
            if (X < 499 && C.V2 == 0 && !cell(X + 1, Y).KRISTALL) {
                claim(C, X + 1, Y);
            }
            if (Y < 499 && C.V3 == 0 && !cell(X, Y + 1).KRISTALL) {
                claim(C, X, Y + 1);
            }
            if (X > 0 && C.V4 == 0 && !cell(X - 1, Y).KRISTALL) {
                claim(C, X - 1, Y);
            }
            C.V1 = static_cast<std::int8_t>(C.V1 - 1);
            C.V2 = static_cast<std::int8_t>(C.V2 - 1);
            C.V3 = static_cast<std::int8_t>(C.V3 - 1);
            C.V4 = static_cast<std::int8_t>(C.V4 - 1);
            if (C.V1 < 0 && C.V2 < 0 && C.V3 < 0 && C.V4 < 0) {
                C.NEU = false;
            }
        }
    }
    X = 499;
    Y = 499;
    const std::string text = std::to_string(s_.SCHRITT);
    surroundings_.showStepText(text);
    if (s_.ANZAHL == s_.ALLE) {
        surroundings_.setTimerEnabled(false);
    }
}

} // namespace kristall::reference
