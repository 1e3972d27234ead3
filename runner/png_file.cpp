/*
 * Checks a target path and encodes a picture into it as PNG. whyNotWritable sees the path only as
 * it is at that moment, so writePng still reports failures of its own.
 */
#include "png_file.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace kristall::runner {

namespace {

// The picture as an image that shares its memory: nothing is copied or converted.
QImage asImage(const Picture& picture) {
    // The image borrows the picture's pixels, so the picture must outlive it.
    return QImage(reinterpret_cast<const uchar*>(picture.data()), Picture::SIDE, Picture::SIDE,
                  static_cast<qsizetype>(Picture::BYTES_PER_LINE), QImage::Format_RGB32);
}

} // namespace

QString whyNotWritable(const QString& path) {
    const QFileInfo file(path);
    if (file.isDir()) {
        return QStringLiteral("it is a folder");
    }
    // Qt also calls a file that does not exist unwritable; exists() keeps a new name from being
    // refused here.
    if (file.exists() && !file.isWritable()) {
        return QStringLiteral("the file is write-protected");
    }
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) {
        return QStringLiteral("the folder %1 does not exist").arg(folder.filePath());
    }
    if (!folder.isWritable()) {
        return QStringLiteral("the folder %1 is write-protected").arg(folder.filePath());
    }
    return {};
}

QString writePng(const Picture& picture, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(asImage(picture))) {
        file.cancelWriting();
        return writer.errorString();
    }
    // The target is replaced only at this point; a write error QSaveFile met earlier makes this
    // fail too.
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

} // namespace kristall::runner
