#pragma once

// The program's one window.

#include "picture_file_chooser.h"
#include "simulation/state.h"
#include "simulation/surroundings.h"

#include <QTimer>
#include <QWidget>

class AutoSizeLabel;
class ClampingSpinBox;
class PictureControl;
class QPushButton;

// The window KristallForm: the picture, the three number fields, the button "Wachsen!", the
// step display and the timer whose ticks are the growth steps. Its look, its components, their
// settings, the tab order and the button's binding come from Unit1.ui; the components are its
// public fields, under the names the form gives them, and are its children.
//
// The window is the simulation's surroundings: the picture control is the picture, the number
// fields give the settings, SchrittLabel shows the step text and KristallTimer is the timer.
// The simulation state belongs to the caller and must outlive the window.
class TKristallForm : public QWidget, private kristall::Surroundings {
    Q_OBJECT

public:
    explicit TKristallForm(kristall::SimulationState& simulation, QWidget* parent = nullptr);

    PictureControl* KristallImage;
    AutoSizeLabel* Label1;
    ClampingSpinBox* SpeedSpinEdit;
    AutoSizeLabel* Label2;
    ClampingSpinBox* StartanzSpinEdit;
    AutoSizeLabel* Label3;
    ClampingSpinBox* PauseSpinEdit;
    QPushButton* WachsenButton;
    AutoSizeLabel* SchrittLabel;

    // Ticks every millisecond while on; off until the first run start.
    QTimer* KristallTimer;

public slots:
    // A click on "Wachsen!": starts a new run at once, also during a run.
    void WachsenButtonClick();
    // A tick of KristallTimer: one growth step.
    void KristallTimerTimer();
    // Ctrl+S: asks for a file name (see PictureFileChooser) and saves the picture as it is now
    // as a PNG, while the run, if any, goes on. Before the first run there is no picture and it
    // does nothing. A failed save is reported in a message box naming the file and the reason,
    // and leaves any file of that name as it was.
    void savePicture();

private:
    kristall::Settings readSettings() override;
    kristall::Picture& picture() override;
    void showStepText(std::string_view text) override;
    void setTimerEnabled(bool enabled) override;

    kristall::SimulationState& simulation_;
    PictureFileChooser pictureFile_;
};
