#include "standardoutput.h"

#include "writefully.h"

#include <QIODevice>
#include <QImage>

#include <cerrno>
#include <cstdio>

#include <stdio_ext.h>
#include <unistd.h>

namespace {

// The descriptor as it is: a pipe, a file, a device. Unbuffered; keeps the
// errno of the first failed write.
class DescriptorDevice : public QIODevice {
public:
    explicit DescriptorDevice(int fd) : fd_(fd) {}

    bool isSequential() const override { return true; }
    int systemError() const { return systemError_; }

protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 size) override
    {
        systemError_ = writeFully(fd_, data, std::size_t(size));
        return systemError_ == 0 ? size : -1;
    }

private:
    int fd_;
    int systemError_ = 0;
};

} // namespace

bool standardOutputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

int writePictureToStandardOutput(const QImage &picture, PictureFormat format)
{
    DescriptorDevice device(STDOUT_FILENO);
    device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (writePicture(picture, device, format))
        return 0;
    return device.systemError() != 0 ? device.systemError() : EIO;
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
