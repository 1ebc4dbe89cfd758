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

    int systemError() const { return systemError_; }

private:
    SaveError(const QString &message, int systemError);

    int systemError_ = 0;
};
