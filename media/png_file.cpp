/*
 * Encodes a picture to PNG in memory through Qt and starts on the file only once that has
 * succeeded, so a failed encoding never touches the path.
 */
#include "media/png_file.h"

#include "output/checked_file.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace kristall::media {

namespace {

// The picture as an image that shares its memory: nothing is copied or converted.
QImage asImage(const Picture& picture) {
    // QImage does not take ownership of this buffer, so the picture must outlive the image;
    // encodePng uses it only within one write call.
    return QImage(reinterpret_cast<const uchar*>(picture.data()), Picture::SIDE, Picture::SIDE,
                  static_cast<qsizetype>(Picture::BYTES_PER_LINE), QImage::Format_RGB32);
}

} // namespace

QByteArray encodePng(const Picture& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(asImage(picture))) {
        return {};
    }
    return bytes;
}

std::string writePng(const Picture& picture, const std::string& path) {
    const QByteArray bytes = encodePng(picture);
    if (bytes.isEmpty()) {
        return "the picture could not be encoded as PNG";
    }
    return output::writeWholeFile(path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace kristall::media
