#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// Where a save lands: its descriptors, its folder and the file a name leads
// to. Every decision is made on what was opened, never on a name looked up
// again, so that nobody can swap a name between a check and its use.

// Closes the descriptor it holds when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd &&other) noexcept : fd_(other.release()) {}
    Fd &operator=(Fd &&other) noexcept
    {
        reset(other.release());
        return *this;
    }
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
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now and reports the error a late write may only show here.
    int close()
    {
        const int fd = release();
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// The folder a file is created or replaced in, held as a place (O_PATH):
// that needs no read permission and is all that the names need.
struct Folder {
    Fd fd;
    struct stat st {};

    // Sticky and writable by others (/tmp): anyone may put a name here, so
    // nothing found here is trusted that the user did not make.
    bool shared() const;

    // Entries may be added but never renamed or removed (chattr +a): a
    // temporary name made here would stay for good.
    bool appendOnly() const;

    // Writes the folder's entries to the disk after a name was given in it.
    // A folder the user may not read is flushed with the rest of its file
    // system (file: any descriptor on it). Returns 0 or the errno.
    int flush(int file) const;

    // The folder opened for listing; invalid where the user may not read it.
    Fd openForReading() const;
};

// What a path names, with every symbolic link followed by hand.
struct Located {
    Folder folder;
    QByteArray name;    // the last component, in folder
    Fd file;            // opened for writing; invalid where nothing is there
    struct stat st {};  // of file
};

// Follows the path one component at a time and opens its last one for
// writing without following a link there, so that a link swapped in after
// the look cannot redirect the write. A link stays a link: the file it
// leads to is the one found (or to be created, for a dangling link). A link
// in a shared folder (Folder::shared) that belongs neither to the user nor
// to the folder's owner is refused, as the kernel's protected_symlinks
// does, whatever that setting is. FIFOs are opened without waiting for a
// reader. Throws SaveError, naming the file as shown.
Located locate(const QByteArray &path, const QString &shown);

// A descriptor the process already has, where the path names one of its
// own (/dev/stdout, /dev/fd/N, /proc/self/fd/N); -1 for any other path.
int inheritedDescriptor(const QByteArray &path);
