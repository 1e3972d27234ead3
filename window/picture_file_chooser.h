#pragma once

// Where the window saves its picture: the user's choice, in a save dialog for PNG files.

#include <QString>

class QWidget;

// The title of the save dialog and of the messages about saving.
inline constexpr const char* SAVE_PICTURE_TITLE = "Save picture";

// Asks for the file to save a picture in. The dialog suggests kristall.png in the folder of the
// last name chosen through this chooser, and at first in the current working folder. The file
// always holds PNG, so ".png" is added to a chosen name that does not end in it (in any case):
// "picture" is saved as picture.png, "picture.jpg" as picture.jpg.png. Should the name so made
// lie on an existing file, the user is asked before it is replaced, as the dialog asks for the
// name it returns.
class PictureFileChooser {
public:
    // The path to write the picture to, or an empty string when the user cancelled.
    QString ask(QWidget* parent);

private:
    QString folder_; // empty until a name is first chosen
};
