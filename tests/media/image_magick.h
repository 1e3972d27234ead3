#pragma once

// ImageMagick's tools as an independent reader of the pictures and movies the media room writes.

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

namespace kristall::media {

// Runs an ImageMagick tool (convert, identify) on the files in folder and returns its output;
// fails the test when it does not succeed.
QByteArray runImageMagick(const char* tool, const QTemporaryDir& folder,
                          const QStringList& arguments);

} // namespace kristall::media
