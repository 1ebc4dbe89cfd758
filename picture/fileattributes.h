#pragma once

#include <QByteArray>

#include <map>
#include <optional>

// The extended attributes of a file, its ACL (system.posix_acl_access)
// among them, by name.
using Attributes = std::map<QByteArray, QByteArray>;

// Reads all of them; nothing where the user may not read one (user.* needs
// read permission) or the list changes under the reading.
std::optional<Attributes> attributesOf(int fd);

// Makes the file's extended attributes exactly these: what a new file got
// from the system (the folder's default ACL, a security label) goes, what
// the old file had comes. Returns false where that cannot be done exactly
// (a security.* or trusted.* attribute the user may not set).
bool giveAttributes(int fd, const Attributes &wanted);
