#include "standardoutput.h"

#include "encodedpicture.h"
#include "writefully.h"

#include <QImage>

#include <cerrno>
#include <cstdio>

#include <stdio_ext.h>
#include <unistd.h>

bool standardOutputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

int writePictureToStandardOutput(const QImage &picture, PictureFormat format)
{
    const std::optional<EncodedPicture> file = EncodedPicture::encode(picture, format);
    // Encoding into memory only fails when memory runs out.
    if (!file)
        return ENOMEM;
    return writeFully(STDOUT_FILENO, file->pieces());
}

int closeStandardOutput()
{
    const bool pending = __fpending(stdout) != 0;
    // A write that failed before, while stdio passed its buffer on.
    const bool failedBefore = std::ferror(stdout) != 0;
    errno = 0;
    const bool closeFailed = std::fclose(stdout) != 0;
    const int closeError = errno;
    if (closeFailed && (pending || closeError != EBADF))
        return closeError != 0 ? closeError : EIO;
    return failedBefore ? EIO : 0;
}
