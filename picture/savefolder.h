#pragma once

#include <QByteArray>
#include <QString>

#include <unistd.h>

// Where a save lands: its descriptors, its folder and the file a name leads
// to.

// Closes the descriptor it holds when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now and reports the error a late write may only show here.
    int close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// The folder a file is created or replaced in. Opened for reading where the
// user may (its entries can then be flushed to the disk and its flags read),
// else only as a place (O_PATH), which is all that the names need.
struct Folder {
    Fd fd;
    bool readable = false;
    int error = 0;  // why it could not be opened

    explicit Folder(const QByteArray &path);

    // Entries may be added but never renamed or removed (chattr +a): a
    // temporary name made here would stay for good.
    bool appendOnly() const;

    // Writes the folder's entries to the disk after a name was given in it.
    // A folder the user may not read is flushed with the rest of its file
    // system (file: any descriptor on it). Returns 0 or the errno.
    int flush(int file) const;
};

QByteArray folderOf(const QByteArray &path);
QByteArray nameOf(const QByteArray &path);

// The file a symbolic link leads to, followed as far as it goes, so that
// the link stays a link and its file is the one saved (or created, for a
// dangling link). A link in a shared sticky folder that belongs neither to
// the user nor to the folder's owner is refused, as the kernel refuses to
// follow it there. Throws SaveError, naming the file as shown.
QByteArray resolveLinks(const QByteArray &path, const QString &shown);
