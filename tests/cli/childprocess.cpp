#include "childprocess.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int kTimeoutMs = 300000;

struct Reader {
    int fd = -1;
    QByteArray *into = nullptr;
};

// Sets up one of the child's streams; returns the end the parent reads, or -1.
int prepare(const ChildStream &stream, int childFd, posix_spawn_file_actions_t &actions,
            std::vector<int> &childEnds)
{
    switch (stream.kind) {
    case ChildStream::Pipe: {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return -1;
        posix_spawn_file_actions_adddup2(&actions, ends[1], childFd);
        childEnds.push_back(ends[1]);
        return ends[0];
    }
    case ChildStream::Terminal: {
        // 80 x 24 with the usual line discipline, as a terminal window has.
        int master = -1;
        int slave = -1;
        winsize size {};
        size.ws_row = 24;
        size.ws_col = 80;
        if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0)
            return -1;
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        // Opened by name in the child's new session: the first terminal
        // becomes its controlling terminal (/dev/tty), as in a terminal
        // window.
        posix_spawn_file_actions_addopen(&actions, childFd, ::ptsname(master), O_RDWR, 0);
        childEnds.push_back(slave);
        return master;
    }
    case ChildStream::File:
        posix_spawn_file_actions_addopen(&actions, childFd, stream.file.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        return -1;
    case ChildStream::Closed:
        posix_spawn_file_actions_addclose(&actions, childFd);
        return -1;
    }
    return -1;
}

} // namespace

ChildRun runChild(const QByteArray &program, const QList<QByteArray> &arguments,
                  const ChildOptions &options)
{
    ChildRun run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<int> childEnds;
    std::vector<Reader> readers;
    if (const int fd = prepare(options.out, 1, actions, childEnds); fd >= 0)
        readers.push_back({fd, &run.out});
    if (const int fd = prepare(options.err, 2, actions, childEnds); fd >= 0)
        readers.push_back({fd, &run.err});
    if (!options.workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.constData());

    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.constData()));
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (char **entry = environ; *entry; ++entry) {
        const bool display = std::strncmp(*entry, "DISPLAY=", 8) == 0
            || std::strncmp(*entry, "WAYLAND_DISPLAY=", 16) == 0
            || std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) == 0;
        if (!display)
            envp.push_back(*entry);
    }
    envp.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.out.kind == ChildStream::Terminal || options.err.kind == ChildStream::Terminal)
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    QElapsedTimer clock;
    clock.start();
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, &attributes,
                                      argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    for (const int fd : childEnds)
        ::close(fd);
    if (spawned != 0) {
        for (const Reader &reader : readers)
            ::close(reader.fd);
        return run;
    }

    // Both streams at once, or a child filling one pipe would wait forever.
    bool timedOut = false;
    std::vector<int> finished;
    while (!readers.empty()) {
        std::vector<pollfd> polls;
        for (const Reader &reader : readers)
            polls.push_back({reader.fd, POLLIN, 0});
        const int left = kTimeoutMs - int(clock.elapsed());
        if (left <= 0) {
            timedOut = true;
            break;
        }
        if (::poll(polls.data(), polls.size(), left) < 0 && errno != EINTR)
            break;
        for (std::size_t n = polls.size(); n-- > 0;) {
            if (polls[n].revents == 0)
                continue;
            char buffer[65536];
            const ssize_t got = ::read(readers[n].fd, buffer, sizeof buffer);
            if (got > 0) {
                readers[n].into->append(buffer, got);
            } else if (got == 0 || errno != EINTR) {
                // End of a pipe; EIO from a terminal whose last user left.
                // Closed once the child has ended: closing a terminal's
                // master hangs it up, and SIGHUP would end a child that
                // closed its standard output and is still on its way out.
                finished.push_back(readers[n].fd);
                readers.erase(readers.begin() + std::ptrdiff_t(n));
            }
        }
    }
    for (const Reader &reader : readers)
        ::close(reader.fd);
    if (timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    for (const int fd : finished)
        ::close(fd);
    run.milliseconds = clock.elapsed();
    if (!timedOut && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}
