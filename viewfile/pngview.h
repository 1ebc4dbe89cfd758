#pragma once

#include "viewreading.h"

// The view a PNG file carries before its image data. Reads the signature
// and the chunk headers, skipping other chunks' data unread, and no more
// than a view's worth of text: a file of any size, or a FIFO or device
// (never opened), is answered at once.
ViewReading readViewFromPng(const char *path);
