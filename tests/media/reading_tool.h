#pragma once

// Programs of their own as independent readers of the pictures, movies and label images the media
// room writes: ImageMagick's tools, and Debian's python3 with its image readers.

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

namespace kristall::media {

// Runs a reading tool (convert, identify, python3) on the files in folder and returns its
// output; fails the test when it does not succeed.
QByteArray runReadingTool(const char* tool, const QTemporaryDir& folder,
                          const QStringList& arguments);

} // namespace kristall::media
