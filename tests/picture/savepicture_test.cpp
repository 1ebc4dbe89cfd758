#include "encodedbmp.h"
#include "saveerror.h"
#include "savepicture.h"
#include "writefully.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/file.h>
#include <sys/un.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QImage picture(QRgb colour)
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot);
}


// What is at the saved path before the save.
enum class Target {
    Nothing,
    File,             // a file of our own, mode 0640
    HardLinked,       // a file with a second name beside it
    Link,             // a symbolic link to a file
    DanglingLink,     // a symbolic link to a name that does not exist yet
    FifoWithReader,
    FifoWithoutReader,
    FifoReaderLeaves, // the reader closes after the first bytes
    Socket,           // a listening socket's name
    ProcPipe,         // a pipe by its /proc/self/fd link, as /dev/stdout is
};

enum class Outcome { Saved, CannotCreate, WriteFailed };

struct stat statOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Caps the size of files this process writes, for one test.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        if (bytes == 0)
            return;
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_ {};
};

// Bytes made as they are written, as a render streams its file: a few
// writes, the length told in advance or not, and a failure half way where
// asked. It notes what the target held when making began.
class MadeBytes : public PictureBytes {
public:
    MadeBytes(QByteArray bytes, bool lengthKnown, bool failHalfWay, QString target)
        : bytes_(std::move(bytes)), lengthKnown_(lengthKnown), failHalfWay_(failHalfWay),
          target_(std::move(target))
    {
    }

    qint64 knownSize() const override { return lengthKnown_ ? bytes_.size() : -1; }
    bool ready() const override { return false; }
    int writeTo(int fd) override
    {
        ++made;
        targetWhenMade = contents(target_);
        const qsizetype half = bytes_.size() / 2;
        if (const int error = writeFully(fd, bytes_.constData(), std::size_t(half)))
            return error;
        if (failHalfWay_)
            throw std::runtime_error("the render failed");
        return writeFully(fd, bytes_.constData() + half, std::size_t(bytes_.size() - half));
    }

    int made = 0;
    QByteArray targetWhenMade;

private:
    QByteArray bytes_;
    bool lengthKnown_;
    bool failHalfWay_;
    QString target_;
};

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Outcome)

class SavePictureTest : public QObject
{
    Q_OBJECT

private slots:
    void replacesExistingFile();
    void longestNameIsSaved();
    void cannotCreate_data();
    void cannotCreate();
    void targets_data();
    void targets();
    void linksFollowedByHand_data();
    void linksFollowedByHand();
    void inheritedDescriptors_data();
    void inheritedDescriptors();
    void kernelFilesRefused_data();
    void kernelFilesRefused();
    void secondNameInSharedFolder();
    void staleTemporaryFilesRemoved();
    void bytesMadeWhileWritten_data();
    void bytesMadeWhileWritten();
};

void SavePictureTest::replacesExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // No extension: the name is used exactly as given.
    const QString path = dir.filePath(QStringLiteral("test"));
    const QImage first = picture(qRgb(255, 0, 0));
    const QImage second = picture(qRgb(0, 0, 255));

    savePicture(first, path);
    savePicture(second, path);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QCOMPARE(written.size(), 120054);
    QCOMPARE(written, encodedBmp(second));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("test")});
}

void SavePictureTest::longestNameIsSaved()
{
    // A file name may have 255 bytes; the temporary file's suffix would take
    // it over the limit, but the name itself is fine: 251 + ".bmp".
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QString(251, u'a') + QStringLiteral(".bmp");
    QCOMPARE(QFile::encodeName(name).size(), 255);
    const QImage image = picture(qRgb(10, 20, 30));

    try {
        savePicture(image, dir.filePath(name));
        savePicture(image, dir.filePath(name));  // and again over the first
    } catch (const SaveError &error) {
        QFAIL(error.what());
    }

    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), encodedBmp(image));
    QCOMPARE(entries(dir.path()), QStringList{name});
}

void SavePictureTest::cannotCreate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folderInTheWay");
    QTest::addColumn<int>("systemError");

    QTest::newRow("no such folder") << QStringLiteral("missing/picture.bmp") << false << ENOENT;
    QTest::newRow("a folder of that name") << QStringLiteral("picture.bmp") << true << EISDIR;
    // 252 + ".bmp" = 256 bytes, one over the limit.
    QTest::newRow("256 ASCII characters")
        << QString(252, u'a') + QStringLiteral(".bmp") << false << ENAMETOOLONG;
    // 90 kanji of 3 bytes each in UTF-8: 270 bytes, in only 90 characters.
    QTest::newRow("90 kanji") << QString(90, QChar(0x7D75)) << false << ENAMETOOLONG;
    // The missing folder is met first, before the long name is looked up.
    QTest::newRow("too long, in a missing folder")
        << QStringLiteral("missing/") + QString(300, u'b') << false << ENOENT;
}

void SavePictureTest::cannotCreate()
{
    QFETCH(QString, name);
    QFETCH(bool, folderInTheWay);
    QFETCH(int, systemError);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (folderInTheWay)
        QVERIFY(QDir(dir.path()).mkdir(name));
    const QStringList before = entries(dir.path());
    const QString path = dir.filePath(name);

    QString shown;
    SaveError::Kind kind = SaveError::Kind::WriteFailed;
    int reason = 0;
    try {
        savePicture(picture(qRgb(0, 255, 0)), path);
    } catch (const SaveError &error) {
        kind = error.kind();
        shown = error.path();
        reason = error.systemError();
    }
    QCOMPARE(kind, SaveError::Kind::CannotCreate);
    QCOMPARE(reason, systemError);
    // The full path as given, not just the file name.
    QCOMPARE(shown, path);
    QCOMPARE(entries(dir.path()), before);
    if (folderInTheWay)
        QVERIFY(entries(path).isEmpty());
}

void SavePictureTest::targets_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<int>("sizeLimit");   // bytes a file may have, 0 for no limit
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("systemError");
    QTest::addColumn<bool>("sameInode");  // the old file was kept, not replaced
    QTest::addColumn<bool>("newBytes");   // else the old bytes, exactly

    // A picture is 120054 bytes; 50 KiB cannot hold it.
    const int small = 50 * 1024;
    using T = Target;
    using O = Outcome;
    QTest::newRow("new file") << T::Nothing << 0 << O::Saved << 0 << false << true;
    QTest::newRow("own file, replaced whole")
        << T::File << 0 << O::Saved << 0 << false << true;
    // Both names must keep showing one file.
    QTest::newRow("hard-linked file, written in place")
        << T::HardLinked << 0 << O::Saved << 0 << true << true;
    // The link stays; the file it leads to is replaced as any other.
    QTest::newRow("link to a file") << T::Link << 0 << O::Saved << 0 << false << true;
    QTest::newRow("dangling link") << T::DanglingLink << 0 << O::Saved << 0 << true << true;
    QTest::newRow("FIFO with a reader")
        << T::FifoWithReader << 0 << O::Saved << 0 << true << true;
    // The link's text ("pipe:[1234]") names no file; the kernel's open finds
    // the pipe.
    QTest::newRow("pipe by /proc/self/fd")
        << T::ProcPipe << 0 << O::Saved << 0 << true << true;
    // Opened without waiting: refused at once instead of hanging.
    QTest::newRow("FIFO without a reader")
        << T::FifoWithoutReader << 0 << O::CannotCreate << ENXIO << true << false;
    // Over the file size limit: the write error, with the process alive and
    // the old file untouched, whether replaced or written in place.
    QTest::newRow("FIFO whose reader leaves")
        << T::FifoReaderLeaves << 0 << O::WriteFailed << EPIPE << true << false;
    // Someone's endpoint: neither written nor replaced.
    QTest::newRow("socket") << T::Socket << 0 << O::CannotCreate << ENXIO << true << false;
    QTest::newRow("new file over the size limit")
        << T::Nothing << small << O::WriteFailed << EFBIG << false << false;
    QTest::newRow("own file over the size limit")
        << T::File << small << O::WriteFailed << EFBIG << true << false;
    QTest::newRow("hard-linked file over the size limit")
        << T::HardLinked << small << O::WriteFailed << EFBIG << true << false;
}

void SavePictureTest::targets()
{
    QFETCH(Target, target);
    QFETCH(int, sizeLimit);
    QFETCH(Outcome, outcome);
    QFETCH(int, systemError);
    QFETCH(bool, sameInode);
    QFETCH(bool, newBytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    int pipeEnds[2] = {-1, -1};
    if (target == Target::ProcPipe)
        QCOMPARE(::pipe(pipeEnds), 0);
    const auto closePipe = qScopeGuard([&] {
        for (int end : pipeEnds)
            if (end >= 0)
                ::close(end);
    });
    const QString path = target == Target::ProcPipe
                             ? QStringLiteral("/proc/self/fd/%1").arg(pipeEnds[1])
                             : dir.filePath(QStringLiteral("picture.bmp"));
    // Where the bytes land: the file itself, or the one a link leads to.
    QString file = path;
    int socketFd = -1;
    const auto closeSocket = qScopeGuard([&] {
        if (socketFd >= 0)
            ::close(socketFd);
    });
    const QByteArray old = "the picture saved last time\n";
    const auto makeFile = [&](const QString &at) {
        QFile f(at);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    };
    switch (target) {
    case Target::Nothing:
    case Target::ProcPipe:
        break;
    case Target::File:
        makeFile(path);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        break;
    case Target::HardLinked:
        makeFile(path);
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(dir.filePath(QStringLiteral("second"))).constData()), 0);
        break;
    case Target::Link:
    case Target::DanglingLink:
        file = dir.filePath(QStringLiteral("real.bmp"));
        if (target == Target::Link)
            makeFile(file);
        QCOMPARE(::symlink("real.bmp", QFile::encodeName(path).constData()), 0);
        break;
    case Target::FifoWithReader:
    case Target::FifoWithoutReader:
    case Target::FifoReaderLeaves:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        break;
    case Target::Socket: {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(socketFd >= 0);
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        break;
    }
    }
    const QStringList before = entries(dir.path());
    const struct stat was = statOf(path);
    const struct stat fileWas = statOf(file);

    // Read and write: a reader that never blocks on open and never sees the
    // end, so it reads the picture's known length.
    const QImage image = picture(qRgb(0, 128, 255));
    const QByteArray expected = encodedBmp(image);
    int reader = -1;
    QByteArray received;
    std::thread readerThread;
    if (target == Target::FifoWithReader || target == Target::FifoReaderLeaves
        || target == Target::ProcPipe) {
        reader = target == Target::ProcPipe ? ::dup(pipeEnds[0])
                                            : ::open(QFile::encodeName(path).constData(), O_RDWR);
        QVERIFY(reader >= 0);
        readerThread = std::thread([&] {
            char chunk[4096];
            pollfd ready {reader, POLLIN, 0};
            // A save that never writes to the FIFO must not hang the test.
            while (received.size() < expected.size() && ::poll(&ready, 1, 10000) == 1) {
                const ssize_t n = ::read(reader, chunk, sizeof chunk);
                if (n <= 0)
                    break;
                received.append(chunk, n);
                if (target == Target::FifoReaderLeaves) {
                    ::close(reader);
                    reader = -1;
                    break;
                }
            }
        });
    }

    const mode_t umaskWas = ::umask(022);
    Outcome result = Outcome::Saved;
    int reason = 0;
    {
        FileSizeLimit limit{rlim_t(sizeLimit)};
        try {
            savePicture(image, path);
        } catch (const SaveError &error) {
            result = error.kind() == SaveError::Kind::WriteFailed ? Outcome::WriteFailed
                                                                  : Outcome::CannotCreate;
            reason = error.systemError();
        }
    }
    ::umask(umaskWas);
    if (readerThread.joinable()) {
        readerThread.join();
        if (reader >= 0)
            ::close(reader);
    }

    QCOMPARE(result, outcome);
    QCOMPARE(reason, systemError);

    // The path stays what it was: a link, a FIFO, or a file.
    const struct stat now = statOf(path);
    if (target == Target::Nothing)
        QCOMPARE(now.st_mode, outcome == Outcome::Saved ? S_IFREG | 0644u : 0u);  // 0666 & ~022
    else
        QCOMPARE(now.st_mode, was.st_mode);
    if (target == Target::Link || target == Target::DanglingLink)
        QCOMPARE(QFile::symLinkTarget(path), dir.filePath(QStringLiteral("real.bmp")));
    const struct stat fileNow = statOf(file);
    if (target != Target::Nothing && target != Target::DanglingLink)
        QCOMPARE(fileNow.st_ino == fileWas.st_ino, sameInode);
    if (target == Target::HardLinked) {
        QCOMPARE(fileNow.st_nlink, nlink_t(2));
        QCOMPARE(contents(dir.filePath(QStringLiteral("second"))), contents(path));
    }

    if (target == Target::FifoWithReader || target == Target::ProcPipe)
        QCOMPARE(received, expected);
    else if (target == Target::FifoWithoutReader || target == Target::FifoReaderLeaves
             || target == Target::Socket)
        ;  // nothing to read back
    else if (newBytes)
        QCOMPARE(contents(file), expected);
    else if (target == Target::Nothing || target == Target::DanglingLink)
        QVERIFY(!QFile::exists(file));
    else
        QCOMPARE(contents(file), old);

    // Nothing else appears, in particular no temporary file.
    QStringList after = before;
    if (outcome == Outcome::Saved && (target == Target::Nothing || target == Target::DanglingLink))
        after << QFileInfo(file).fileName();
    after.sort();
    QCOMPARE(entries(dir.path()), after);
}

void SavePictureTest::linksFollowedByHand_data()
{
    // Made in the test's folder before the save: "d name" a folder, "l name
    // text" a link, "f name" a file with the old bytes.
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("saved");     // the path given to the save
    QTest::addColumn<QString>("lands");     // the file that gets the picture, or ""
    QTest::addColumn<int>("systemError");   // of the creation error, or 0

    QTest::newRow("link across folders")
        << QStringList{"d a", "d b", "f b/real.bmp", "l a/x.bmp ../b/real.bmp"}
        << "a/x.bmp" << "b/real.bmp" << 0;
    QTest::newRow("chain of links")
        << QStringList{"f real.bmp", "l one.bmp two.bmp", "l two.bmp real.bmp"}
        << "one.bmp" << "real.bmp" << 0;
    QTest::newRow("link to a folder in the middle")
        << QStringList{"d real", "l here real"} << "here/x.bmp" << "real/x.bmp" << 0;
    QTest::newRow("dot-dot after a folder link leaves the folder it leads to")
        << QStringList{"d a", "d a/b", "l up a/b"} << "up/../x.bmp" << "a/x.bmp" << 0;
    QTest::newRow("dangling link into a missing folder")
        << QStringList{"l x.bmp missing/real.bmp"} << "x.bmp" << "" << ENOENT;
    QTest::newRow("links in a loop")
        << QStringList{"l x.bmp y.bmp", "l y.bmp x.bmp"} << "x.bmp" << "" << ELOOP;
    QTest::newRow("a file's name with a slash after it")
        << QStringList{"f x.bmp"} << "x.bmp/" << "" << ENOTDIR;
    QTest::newRow("a folder's name with a slash after it")
        << QStringList{"d x"} << "x/" << "" << EISDIR;
}

void SavePictureTest::linksFollowedByHand()
{
    QFETCH(QStringList, made);
    QFETCH(QString, saved);
    QFETCH(QString, lands);
    QFETCH(int, systemError);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray old = "the picture saved last time\n";
    QStringList links;
    for (const QString &line : made) {
        const QStringList part = line.split(u' ');
        const QByteArray path = QFile::encodeName(dir.filePath(part[1]));
        if (part[0] == u"d") {
            QVERIFY(QDir(dir.path()).mkpath(part[1]));
        } else if (part[0] == u"f") {
            QFile file(dir.filePath(part[1]));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        } else {
            QCOMPARE(::symlink(QFile::encodeName(part[2]).constData(), path.constData()), 0);
            links << part[1];
        }
    }
    // Relative to the test's folder, as a user types a name.
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(cwd); });

    const QImage image = picture(qRgb(1, 2, 3));
    int reason = 0;
    try {
        savePicture(image, saved);
    } catch (const SaveError &error) {
        reason = error.systemError();
    }
    QCOMPARE(reason, systemError);
    if (!lands.isEmpty())
        QCOMPARE(contents(dir.filePath(lands)), encodedBmp(image));
    for (const QString &link : links)
        QVERIFY2(QFileInfo(dir.filePath(link)).isSymLink(), qPrintable(link + " is no link now"));
}

void SavePictureTest::inheritedDescriptors_data()
{
    QTest::addColumn<QString>("name");  // %1: the descriptor's number
    QTest::addColumn<bool>("append");   // opened as >> opens it, else as >

    QTest::newRow("/dev/fd/N appending") << QStringLiteral("/dev/fd/%1") << true;
    QTest::newRow("/proc/self/fd/N appending") << QStringLiteral("/proc/self/fd/%1") << true;
    QTest::newRow("/dev/fd/N truncated by the shell") << QStringLiteral("/dev/fd/%1") << false;
}

void SavePictureTest::inheritedDescriptors()
{
    QFETCH(QString, name);
    QFETCH(bool, append);

    // The name leads to a file the process already has open: the picture
    // goes through that descriptor, after what is there when appending, and
    // the file is neither truncated again nor replaced.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("log"));
    const QByteArray before = "before\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    const ino_t inode = statOf(path).st_ino;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CLOEXEC | (append ? O_APPEND : O_TRUNC));
    QVERIFY(fd >= 0);
    const auto closeIt = qScopeGuard([fd] { ::close(fd); });

    const QImage image = picture(qRgb(7, 8, 9));
    try {
        savePicture(image, name.arg(fd));
    } catch (const SaveError &error) {
        QFAIL(error.what());
    }
    QCOMPARE(::write(fd, "after\n", 6), ssize_t(6));
    QCOMPARE(contents(path), (append ? before : QByteArray()) + encodedBmp(image) + "after\n");
    QCOMPARE(statOf(path).st_ino, inode);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("log")});
}

void SavePictureTest::kernelFilesRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("an existing file in /proc") << QStringLiteral("/proc/version");
    QTest::newRow("a new name in /proc") << QStringLiteral("/proc/self/picture.bmp");
    QTest::newRow("a closed descriptor's name") << QStringLiteral("/proc/self/fd/999");
    QTest::newRow("a new name in /sys") << QStringLiteral("/sys/kernel/picture.bmp");
}

void SavePictureTest::kernelFilesRefused()
{
    QFETCH(QString, path);
    // Whoever saves, root included: the kernel's files take no picture, and
    // the reason says so rather than a system error met on the way.
    SaveError::Kind kind = SaveError::Kind::WriteFailed;
    try {
        savePicture(picture(qRgb(0, 0, 0)), path);
    } catch (const SaveError &error) {
        kind = error.kind();
        QCOMPARE(error.path(), path);
    }
    QCOMPARE(kind, SaveError::Kind::KernelFiles);
}

void SavePictureTest::secondNameInSharedFolder()
{
    // In a folder where anyone may add names, a file with a second name may
    // be someone else's file linked in: the name gets a new file of the
    // user's own, and the other name keeps its bytes.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    const QString path = dir.filePath(QStringLiteral("h.bmp"));
    const QString other = dir.filePath(QStringLiteral("victim"));
    const QByteArray old = "not a picture\n";
    {
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    QCOMPARE(::link(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    const QImage image = picture(qRgb(4, 5, 6));
    try {
        savePicture(image, path);
    } catch (const SaveError &error) {
        QFAIL(error.what());
    }
    QCOMPARE(contents(other), old);
    QCOMPARE(contents(path), encodedBmp(image));
    QCOMPARE(statOf(other).st_nlink, nlink_t(1));
    QCOMPARE(statOf(path).st_uid, ::geteuid());
}

void SavePictureTest::staleTemporaryFilesRemoved()
{
    // Hidden files of killed saves go with the next save into that folder;
    // one whose writer still holds it, and names that only look alike, stay.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto make = [&](const char *name) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::WriteOnly);
    };
    QVERIFY(make(".dedarezava-0123456789ab"));  // left by a killed save
    QVERIFY(make(".dedarezava-00000000000f"));  // a save still writing
    QVERIFY(make(".dedarezava-0123"));          // not the pattern
    QVERIFY(make("dedarezava-0123456789ab"));   // not hidden
    QCOMPARE(::symlink("elsewhere", QFile::encodeName(dir.filePath(
                                                         QStringLiteral(".dedarezava-abcdefabcdef")))
                                         .constData()),
             0);
    const int held = ::open(QFile::encodeName(dir.filePath(QStringLiteral(".dedarezava-00000000000f")))
                                .constData(),
                            O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    const auto release = qScopeGuard([held] { ::close(held); });
    QCOMPARE(::flock(held, LOCK_EX), 0);

    savePicture(picture(qRgb(0, 0, 0)), dir.filePath(QStringLiteral("new.bmp")));
    QStringList expected{".dedarezava-00000000000f", ".dedarezava-0123",
                         ".dedarezava-abcdefabcdef", "dedarezava-0123456789ab", "new.bmp"};
    QCOMPARE(entries(dir.path()), expected);
}




void SavePictureTest::bytesMadeWhileWritten_data()
{
    QTest::addColumn<QString>("before");  // "", "file" or "hard link"
    QTest::addColumn<bool>("lengthKnown");
    QTest::addColumn<bool>("failHalfWay");
    QTest::addColumn<qint64>("sizeLimit");  // 0: none
    QTest::addColumn<int>("expectedError");  // 0: saved

    QTest::newRow("new file, length unknown") << "" << false << false << 0ll << 0;
    QTest::newRow("new file, length known") << "" << true << false << 0ll << 0;
    QTest::newRow("replaced whole") << "file" << false << false << 0ll << 0;
    // In place: the bytes are all made before the old ones are overwritten.
    QTest::newRow("second link, in place") << "hard link" << false << false << 0ll << 0;
    QTest::newRow("second link, length known") << "hard link" << true << false << 0ll << 0;
    // What making throws passes; the old file stays and nothing is left.
    QTest::newRow("render fails, new file") << "" << false << true << 0ll << -1;
    QTest::newRow("render fails, replacing") << "file" << false << true << 0ll << -1;
    QTest::newRow("render fails, in place") << "hard link" << false << true << 0ll << -1;
    // A known length that cannot fit is refused before anything is made.
    QTest::newRow("past the size limit, new file") << "" << true << false << 4096ll << EFBIG;
    QTest::newRow("past the size limit, replacing") << "file" << true << false << 4096ll << EFBIG;
    QTest::newRow("past the size limit, in place")
        << "hard link" << true << false << 4096ll << EFBIG;
}

void SavePictureTest::bytesMadeWhileWritten()
{
    QFETCH(QString, before);
    QFETCH(bool, lengthKnown);
    QFETCH(bool, failHalfWay);
    QFETCH(qint64, sizeLimit);
    QFETCH(int, expectedError);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.png"));
    const QString second = dir.filePath(QStringLiteral("second.png"));
    const QByteArray old("the old picture");
    if (!before.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.close();
        if (before == QLatin1String("hard link"))
            QCOMPARE(::link(QFile::encodeName(path).constData(),
                            QFile::encodeName(second).constData()),
                     0);
    }
    const QStringList entriesBefore = entries(dir.path());
    const ino_t inodeBefore = statOf(path).st_ino;

    // Several megabytes: more than one write, and past the size limit.
    QByteArray bytes(5 << 20, '\0');
    for (qsizetype n = 0; n < bytes.size(); ++n)
        bytes[n] = char(n * 7 % 251);
    MadeBytes made(bytes, lengthKnown, failHalfWay, path);

    int error = 0;
    {
        const FileSizeLimit limit{rlim_t(sizeLimit)};
        try {
            savePicture(made, QFile::encodeName(path));
        } catch (const SaveError &failure) {
            error = failure.systemError();
        } catch (const std::runtime_error &) {
            error = -1;
        }
    }
    QCOMPARE(error, expectedError);
    if (expectedError == EFBIG)
        QCOMPARE(made.made, 0);
    else
        QCOMPARE(made.made, 1);
    if (made.made)
        QCOMPARE(made.targetWhenMade, before.isEmpty() ? QByteArray("(missing)") : old);

    QCOMPARE(entries(dir.path()), before.isEmpty() && error == 0
                                      ? QStringList{QStringLiteral("big.png")}
                                      : entriesBefore);
    if (error != 0) {
        QCOMPARE(contents(path), before.isEmpty() ? QByteArray("(missing)") : old);
        return;
    }
    QCOMPARE(contents(path), bytes);
    if (before == QLatin1String("hard link")) {
        QCOMPARE(statOf(path).st_ino, inodeBefore);
        QCOMPARE(contents(second), bytes);
    }
}

QTEST_GUILESS_MAIN(SavePictureTest)
#include "savepicture_test.moc"
