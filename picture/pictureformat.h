#pragma once

// The kinds of file a picture can be written as. BMP is the window's own;
// PNG is for the command line, holding exactly the same pixels.
enum class PictureFormat { Bmp, Png };
