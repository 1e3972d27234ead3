#pragma once

// Writing the picture as a PNG file.

#include "simulation/picture.h"

#include <QString>

namespace kristall::runner {

// Tells, without creating anything, whether path can be written as a file: its folder exists
// and is writable, and it is not a folder or a write-protected file. Returns an empty text when
// it can, otherwise why not.
QString whyNotWritable(const QString& path);

// Writes picture to path as a lossless 500 x 500 PNG, replacing the file in one step so that a
// failed write leaves no partial file. Returns an empty text on success, otherwise why it failed.
QString writePng(const Picture& picture, const QString& path);

} // namespace kristall::runner
