#include "savepicture.h"

#include "saveerror.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// In a sticky folder (such as a shared 1777 one) only the owner of a file or
// of the folder may rename over it: the user may write another user's file
// there but cannot replace it with a temporary one.
bool replaceRefused(const QString &path)
{
    struct stat file {};
    struct stat folder {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0 || !S_ISREG(file.st_mode))
        return false;
    const QString folderPath = QFileInfo(path).absolutePath();
    if (::stat(QFile::encodeName(folderPath).constData(), &folder) != 0)
        return false;
    const uid_t user = ::geteuid();
    return (folder.st_mode & S_ISVTX) && file.st_uid != user && folder.st_uid != user;
}

// Writing in place: a failure part-way leaves what was written.
void saveInPlace(const QImage &picture, const QString &path, PictureFormat format)
{
    QFile file(path);
    // An existing file is opened without O_CREAT, which a hardened kernel
    // refuses on another user's file in a sticky folder.
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate;
    if (QFileInfo(path).isFile())
        mode |= QIODevice::ExistingOnly;
    if (!file.open(mode))
        throw SaveError::cannotCreate(path);
    if (!writePicture(picture, file, format) || !file.flush())
        throw SaveError::writeFailed();
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw SaveError::writeFailed();
}

} // namespace

void savePicture(const QImage &picture, const QString &path)
{
    savePicture(picture, QFile::encodeName(path));
}

void savePicture(const QImage &picture, const QByteArray &nativePath, PictureFormat format)
{
    const QString path = QFile::decodeName(nativePath);
    if (replaceRefused(path)) {
        saveInPlace(picture, path, format);
        return;
    }

    // QSaveFile also refuses a folder of that name here, at open(). Where it
    // cannot make its temporary file next to a writable existing one (a
    // read-only folder) it writes in place.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        // A name that fits the file system may still be too long once the
        // temporary file's suffix is added; writing in place settles whether
        // the name itself can be created.
        saveInPlace(picture, path, format);
        return;
    }

    // Without commit() the target stays untouched; commit() after
    // cancelWriting() deletes the temporary file instead of renaming it.
    if (!writePicture(picture, file, format)) {
        file.cancelWriting();
        file.commit();
        throw SaveError::writeFailed();
    }
    if (!file.commit()) {
        const QFileDevice::FileError error = file.error();
        if (error == QFileDevice::WriteError || error == QFileDevice::ResourceError)
            throw SaveError::writeFailed();
        // The bytes were written but could not take the name (Qt needs a
        // longer temporary name to replace a file whose name is near the
        // limit). The target is untouched; writing in place settles whether
        // the name itself is the problem.
        saveInPlace(picture, path, format);
    }
}
