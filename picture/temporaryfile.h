#pragma once

#include "savefolder.h"

#include <QByteArray>

// A file written beside the target that takes its name at the end. Where
// the file system allows, it has no name at all while it is written
// (O_TMPFILE), so that nothing is left if the process dies; otherwise it is
// a hidden name that the signal handlers remove. Either way it is locked
// while in use, so that a later save can tell a file left by a killed
// writer (removeStaleTemporaryFiles) from one still being written.
class TemporaryFile
{
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile() { discard(0); }

    // Returns 0 or the errno of the failure to create it. anonymousOnly:
    // only without a name, failing where the file system cannot do that.
    int create(const Folder &folder, bool anonymousOnly = false);

    int fd() const { return fd_.get(); }

    // Gives the written file the target's name, replacing what is there.
    // Its bytes reach the disk before it has the name, and the name after,
    // so a power cut leaves the old file or the new one, never an empty one.
    // Throws the write error when flushing fails (the old file stays);
    // returns 0, or the errno of a failure to name it (the temporary file is
    // then gone and the old file as it was).
    int commit(const QByteArray &target);

    // Gives the written file the target's name where there is none yet,
    // without a temporary name (for a folder that keeps every name made in
    // it). Throws and returns as commit does.
    int commitWithoutRename(const QByteArray &target);

    // Removes the temporary file; returns the error it is given.
    int discard(int error);

    // For tests: always give the file a name, as on file systems without
    // anonymous temporary files (O_TMPFILE).
    static void useNamedFiles(bool named);

private:
    int takeHiddenName();
    int linkAs(const char *name);
    void finish();

    Fd fd_;
    const Folder *folder_ = nullptr;
    char name_[32] = {};
    bool named_ = false;
    enum class Naming { Named, EmptyPath, Proc } naming_ = Naming::Named;
};

// Removes the hidden files that saves of this user left in the folder when
// they were killed (SIGKILL, a power cut): the temporary files' name
// pattern, owned by the user, and no longer locked by a writer. Where the
// file system takes no locks, only those untouched for an hour.
void removeStaleTemporaryFiles(const Folder &folder);
