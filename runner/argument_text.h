#pragma once

// Command-line bytes as text and back, without losing a byte.
//
// A file name on Linux is any sequence of bytes; Qt's own decoding would turn bytes that are not
// UTF-8 into U+FFFD and write the file under another name. Here every such byte b becomes the
// lone surrogate U+DC00 + b (never produced by valid UTF-8), and encoding turns it back into b.

#include <QString>
#include <QStringList>

#include <string>

namespace kristall::runner {

QString decodeArgument(const char* bytes);
QStringList decodeArguments(int argc, char** argv);
std::string encodeArgument(const QString& text);

} // namespace kristall::runner
