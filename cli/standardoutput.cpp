/*
 * Tells whether standard output is a terminal, and closes it at the end, reporting any write it
 * lost.
 */
#include "standardoutput.h"

#include <cerrno>
#include <cstdio>

#include <stdio_ext.h>
#include <unistd.h>

bool standardOutputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

int closeStandardOutput()
{
    const bool pending = __fpending(stdout) != 0;
    // A write that failed before, while stdio passed its buffer on.
    const bool failedBefore = std::ferror(stdout) != 0;
    errno = 0;
    const bool closeFailed = std::fclose(stdout) != 0;
    const int closeError = errno;
    // EBADF with nothing pending is a descriptor closed from the start that nothing was meant for:
    // no fault. A failed close with errno 0 gives EIO.
    if (closeFailed && (pending || closeError != EBADF))
        return closeError != 0 ? closeError : EIO;
    return failedBefore ? EIO : 0;
}
