#pragma once

// The picture as a lossless PNG file.

#include "simulation/picture.h"

#include <QByteArray>

#include <string>

namespace kristall::media {

// The bytes of a lossless 500 x 500 PNG of picture, encoded in memory; empty if encoding failed.
QByteArray encodePng(const Picture& picture);

// Writes picture to path as one checked output (see output/checked_file.h). Returns why that
// failed, or an empty text.
std::string writePng(const Picture& picture, const std::string& path);

} // namespace kristall::media
