#include "png_file.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace kristall::runner {

namespace {

QImage toImage(const PictureBuffer& picture) {
    QImage image(GROESSE, GROESSE, QImage::Format_RGB32);
    for (std::int32_t y = 0; y < GROESSE; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (std::int32_t x = 0; x < GROESSE; ++x) {
            const Colour colour = picture.at(x, y);
            line[x] = qRgb(redOf(colour), greenOf(colour), blueOf(colour));
        }
    }
    return image;
}

} // namespace

QString whyNotWritable(const QString& path) {
    const QFileInfo file(path);
    if (file.isDir()) {
        return QStringLiteral("it is a folder");
    }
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

QString writePng(const PictureBuffer& picture, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(toImage(picture))) {
        file.cancelWriting();
        return writer.errorString();
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

} // namespace kristall::runner
