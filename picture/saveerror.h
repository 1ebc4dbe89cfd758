#pragma once

#include <QString>

#include <stdexcept>

// A failed save, by its kind, the file as the user named it and the errno;
// the front ends word it.
class SaveError : public std::runtime_error
{
public:
    enum class Kind {
        CannotCreate,      // the name, its folder or a permission refuses the file
        WriteFailed,       // writing, flushing or naming the bytes failed
        Terminal,          // the name leads to a terminal
        KernelFiles,       // the name is in /proc, /sys or their kind
        SharedFolderLink,  // a link in a shared folder made by another user
        SharedFolderFile,  // a file in a shared folder that may have been planted
    };

    // systemError: the errno that caused it, 0 where none is known.
    static SaveError cannotCreate(const QString &path, int systemError = 0);
    static SaveError writeFailed(int systemError = 0);
    static SaveError terminal(const QString &path);
    static SaveError kernelFiles(const QString &path);
    static SaveError sharedFolderLink(const QString &path);
    static SaveError sharedFolderFile(const QString &path);

    Kind kind() const { return kind_; }
    // The file as shown to the user; empty for a write that failed.
    const QString &path() const { return path_; }
    int systemError() const { return systemError_; }
    bool isTerminal() const { return kind_ == Kind::Terminal; }

private:
    SaveError(Kind kind, const QString &path, int systemError);

    Kind kind_;
    QString path_;
    int systemError_ = 0;
};
