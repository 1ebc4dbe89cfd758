#pragma once

#include <stdexcept>

class QString;

// A failed save; what() is the UTF-8 text shown to the user.
class SaveError : public std::runtime_error
{
public:
    // systemError: the errno that caused it, 0 where none is known.
    static SaveError cannotCreate(const QString &path, int systemError = 0);
    static SaveError writeFailed(int systemError = 0);
    // The name leads to a terminal: shown as a file that cannot be created.
    static SaveError terminal(const QString &path);

    int systemError() const { return systemError_; }
    bool isTerminal() const { return terminal_; }

private:
    SaveError(const QString &message, int systemError);

    int systemError_ = 0;
    bool terminal_ = false;
};
