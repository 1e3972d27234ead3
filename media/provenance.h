#pragma once

// What made a picture, a movie or a label image, as the files carry it: the program and its
// version, the command line and the field's settings. Each format keeps it in its own place:
// PNG in tEXt chunks, GIF in a comment extension, TIFF in its Software and ImageDescription tags.

#include <string>
#include <vector>

namespace kristall::media {

// Plain ASCII text (the command line quoted as a shell would, see quoted_command.h), so every
// format's text field holds it as it is. Empty members are left out of the file.
struct Provenance {
    std::string software;    // "kristall-run 1.0.0"
    std::string command;     // "kristall-run --speed 10 --png 'field picture.png'"
    std::string description; // "10/100/1 500x500 closed seed 7, 1 run"
};

// The PNG keywords the members are kept under.
inline constexpr const char* PNG_SOFTWARE_KEY = "Software";
inline constexpr const char* PNG_COMMAND_KEY = "Comment";
inline constexpr const char* PNG_DESCRIPTION_KEY = "Description";

// One text entry of a file: its keyword and its text.
struct ProvenanceEntry {
    std::string keyword;
    std::string text;
};

// The non-empty members under their PNG keywords, in the order Software, Description, Comment.
std::vector<ProvenanceEntry> provenanceEntries(const Provenance& provenance);

// The non-empty members as lines "Software: ...", "Description: ...", "Command: ...", joined by
// newlines: the GIF's comment.
std::string provenanceLines(const Provenance& provenance);

// The description, then "Command: " and the command on a line of its own: the TIFF's
// ImageDescription, whose Software tag holds the software.
std::string provenanceDescription(const Provenance& provenance);

} // namespace kristall::media
