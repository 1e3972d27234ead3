#include "picture_file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

constexpr const char* PNG_FILTER = "PNG (*.png)";
constexpr const char* PNG_SUFFIX = "png";
constexpr const char* SUGGESTED_NAME = "kristall.png";

QString withPngSuffix(const QString& path) {
    const QString dottedSuffix = QLatin1Char('.') + QString::fromLatin1(PNG_SUFFIX);
    return path.endsWith(dottedSuffix, Qt::CaseInsensitive) ? path : path + dottedSuffix;
}

// Asked in the words of Qt's own save dialog, which names the file alone, in its folder.
bool userAllowsReplacing(QWidget* parent, const QString& path) {
    return QMessageBox::question(parent, QString::fromLatin1(SAVE_PICTURE_TITLE),
                                 QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                     .arg(QFileInfo(path).fileName())) == QMessageBox::Yes;
}

} // namespace

QString PictureFileChooser::ask(QWidget* parent) {
    QFileDialog dialog(parent, QString::fromLatin1(SAVE_PICTURE_TITLE),
                       folder_.isEmpty() ? QDir::currentPath() : folder_,
                       QString::fromLatin1(PNG_FILTER));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds the suffix itself to a name without one, and so asks about the right file.
    dialog.setDefaultSuffix(QString::fromLatin1(PNG_SUFFIX));
    dialog.selectFile(QString::fromLatin1(SUGGESTED_NAME));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    folder_ = QFileInfo(chosen).absolutePath();
    const QString path = withPngSuffix(chosen);
    if (path != chosen && QFileInfo::exists(path) && !userAllowsReplacing(parent, path)) {
        return {};
    }
    return path;
}
