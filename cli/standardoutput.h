#pragma once

// Standard output as the command line uses it: for the help and the version
// through stdio, and for a picture given "-" as its file.

// A binary picture would only garble a terminal.
bool standardOutputIsTerminal();

// Closes standard output at the end, as every program whose output may be
// redirected must: what stdio still holds is written, and the descriptor's
// close may report what a write did not. Returns 0 when all that was meant
// for standard output reached it, else the errno of the failure (EIO where
// it is no longer known). A descriptor that was closed from the start is
// no fault when nothing was written to it.
int closeStandardOutput();
