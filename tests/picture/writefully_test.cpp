// Writing a file given as pieces: all of them, in order, across the limit
// of pieces one system call takes, and a write cut short by the file size
// limit, which the system reports as a short count first and an error next.
#include "writefully.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

class WriteFullyTest : public QObject
{
    Q_OBJECT

private slots:
    void pieces_data();
    void pieces();
    void interruptedWritesGoOn();
};

void WriteFullyTest::pieces_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("limit");  // the file size limit, 0 for none
    QTest::addColumn<int>("error");

    // Pieces of 0 ... 6 bytes, repeating: 7 pieces hold 21 bytes. One
    // system call takes 1024 pieces (IOV_MAX) at most.
    QTest::newRow("an empty piece") << 1 << qint64(0) << 0;
    QTest::newRow("a few pieces") << 5 << qint64(0) << 0;
    QTest::newRow("more pieces than one call takes") << 2500 << qint64(0) << 0;
    QTest::newRow("limit inside a piece of the second call")
        << 2500 << qint64(21 * 200 + 4) << EFBIG;  // 1 byte into piece 1403, of 3 bytes
    QTest::newRow("limit where a piece ends") << 2500 << qint64(21 * 10) << EFBIG;
    QTest::newRow("limit at the very end") << 7 << qint64(21) << 0;
}

void WriteFullyTest::pieces()
{
    QFETCH(int, count);
    QFETCH(qint64, limit);
    QFETCH(int, error);

    QByteArray whole;
    std::vector<QByteArray> storage;
    for (int n = 0; n < count; ++n) {
        QByteArray piece;
        for (int b = 0; b < n % 7; ++b)
            piece.append(char('a' + (whole.size() + b) % 26));
        whole.append(piece);
        storage.push_back(piece);
    }
    std::vector<iovec> pieces;
    for (const QByteArray &piece : storage)
        pieces.push_back(iovec{const_cast<char *>(piece.constData()), std::size_t(piece.size())});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);

    rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (limit > 0) {
        rlimit lowered = saved;
        lowered.rlim_cur = rlim_t(limit);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    const int result = writeFully(fd, pieces);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ::close(fd);

    QCOMPARE(result, error);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), limit > 0 ? whole.left(limit) : whole);
}

// A pipe whose reader is slow, and signals that keep interrupting the
// writer: each interrupted call returns what it had written by then, a
// count that ends anywhere, inside a piece or between two.
void WriteFullyTest::interruptedWritesGoOn()
{
    QByteArray whole;
    std::vector<QByteArray> storage;
    for (int n = 0; n < 3000; ++n) {
        QByteArray piece(1 + n % 997, char('a' + n % 26));
        whole.append(piece);
        storage.push_back(piece);
    }
    std::vector<iovec> pieces;
    for (const QByteArray &piece : storage)
        pieces.push_back(iovec{const_cast<char *>(piece.constData()), std::size_t(piece.size())});

    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    struct sigaction interrupt {};
    interrupt.sa_handler = [](int) {};  // no SA_RESTART: the call returns
    struct sigaction saved {};
    QCOMPARE(::sigaction(SIGUSR1, &interrupt, &saved), 0);

    QByteArray read;
    const pthread_t writer = ::pthread_self();
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0) {
            read.append(buffer, n);
            ::pthread_kill(writer, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    const int result = writeFully(ends[1], pieces);
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    ::sigaction(SIGUSR1, &saved, nullptr);

    QCOMPARE(result, 0);
    QCOMPARE(read.size(), whole.size());
    QVERIFY(read == whole);
}

QTEST_GUILESS_MAIN(WriteFullyTest)
#include "writefully_test.moc"
