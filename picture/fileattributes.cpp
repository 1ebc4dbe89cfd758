/*
 * Reads and sets a file's extended attributes through its descriptor. The name list and each value
 * are read by asking for the size, then reading; ERANGE means it grew in between, and the pair is
 * repeated. giveAttributes removes, then sets, then reads everything back to confirm.
 */
#include "fileattributes.h"

#include <QList>

#include <cerrno>

#include <sys/xattr.h>

std::optional<Attributes> attributesOf(int fd)
{
    QByteArray names;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == EOPNOTSUPP ? std::optional<Attributes>(Attributes()) : std::nullopt;
        names.resize(size);
        const ssize_t listed = ::flistxattr(fd, names.data(), size_t(names.size()));
        if (listed >= 0) {
            names.truncate(listed);
            break;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    Attributes attributes;
    // The names are separated and ended by NUL bytes, so the split leaves an empty last piece.
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value;
        for (;;) {
            const ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
            if (size < 0)
                return std::nullopt;
            value.resize(size);
            const ssize_t got = ::fgetxattr(fd, name.constData(), value.data(), size_t(size));
            if (got >= 0) {
                value.truncate(got);
                break;
            }
            if (errno != ERANGE)
                return std::nullopt;
        }
        attributes.emplace(name, value);
    }
    return attributes;
}

bool giveAttributes(int fd, const Attributes &wanted)
{
    const std::optional<Attributes> has = attributesOf(fd);
    if (!has)
        return false;
    for (const auto &[name, value] : *has)
        if (!wanted.count(name) && ::fremovexattr(fd, name.constData()) != 0)
            return false;
    for (const auto &[name, value] : wanted) {
        const auto there = has->find(name);
        if (there != has->end() && there->second == value)
            continue;
        if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    // Read back, so that any name or value that did not end up exactly as wanted reports false.
    return attributesOf(fd) == wanted;
}
