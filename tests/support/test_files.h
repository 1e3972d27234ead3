#pragma once

// Files for the tests that call the programs as processes: read and written by raw byte names,
// and a tiny file system to fill.

#include <QByteArray>
#include <QList>
#include <QString>

namespace kristall::testing {

// The whole file at path, named in raw bytes; empty when it cannot be read.
QByteArray readFile(const QByteArray& path);

// The names in folder (raw bytes, as readdir gives them: Qt would decode names that are not UTF-8
// lossily), hidden ones included, without "." and "..", sorted; empty when it cannot be read.
QList<QByteArray> namesIn(const QByteArray& folder);

// A PNG's bytes without its tEXt chunk "Comment", the command line that wrote it: two commands
// that draw the same field write these same bytes. Anything that is no PNG comes back as it is.
QByteArray withoutCommandLine(const QByteArray& png);

// Writes contents to the file at path (raw bytes); false when that failed.
bool writeFile(const QByteArray& path, const QByteArray& contents);

// A tiny tmpfs of the test's own (16 kB), mounted on an existing folder for as long as it lives,
// to fill up on purpose. Mounting needs root; mounted() tells whether it worked.
class TinyFileSystem {
public:
    explicit TinyFileSystem(const QString& folder);
    ~TinyFileSystem();
    TinyFileSystem(const TinyFileSystem&) = delete;
    TinyFileSystem& operator=(const TinyFileSystem&) = delete;

    bool mounted() const { return mounted_; }

private:
    QString folder_;
    bool mounted_ = false;
};

} // namespace kristall::testing
