#pragma once

#include <QString>

class SaveError;

// What the error box says of a failed save: the failure's own line, then
// on a second line why, in the interface's language, where that is known.
QString saveFailureText(const SaveError &error);
