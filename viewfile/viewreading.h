#pragma once

#include "savedview.h"

#include <string>

// Why a view could not be read. The front ends word them.
enum class ViewFault {
    None,
    // The file.
    CannotOpen,  // with errno: missing, no permission, ...
    NotAFile,    // a folder, FIFO, device or socket
    CannotRead,  // with errno: the system failed a read
    NotPng,      // the signature is not a PNG's
    NoView,      // a PNG without a view before its image data
    Damaged,     // a chunk past the end, a bad checksum, a view chunk too long
    // The text.
    TooLong,         // longer than any view
    ControlByte,     // a control character other than the line ends
    MalformedLine,   // a line without '=', or the last without its LF
    UnknownKey,      // key: the one read
    DuplicateKey,    // key: the one given twice
    MissingKey,      // key: the first one missing
    NotOurProgram,   // program= names another program
    BadValue,        // key: not a number, a mode or yes/no, or trailing bytes
    OutOfRange,      // key: a number past what the command line takes
    NeedsDetailed,   // key: a size or supersampling a coarse render cannot draw
    TooManySamples,  // more samples than a render counts
};

// A view, or why there is none.
struct ViewReading {
    ViewFault fault = ViewFault::None;
    int systemError = 0;  // the errno where the system gave one
    std::string key;      // the line at fault, where one is
    SavedView view;       // when fault is None

    bool ok() const { return fault == ViewFault::None; }
};
