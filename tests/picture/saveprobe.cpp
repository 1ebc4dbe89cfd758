// save_probe [--named-temp] [--size N] [--shade N] PATH: saves a fixed
// picture (200 x 200 unless --size says otherwise; a large one is all of
// one grey, N from 0 to 255, 30 unless --shade says otherwise) to PATH, given as the system's bytes. On
// failure it prints the error text to standard output and the errno's name
// to standard error, and exits with 1. --named-temp gives the temporary file
// a name, as a file system without O_TMPFILE does.
#include "errortexts.h"
#include "saveerror.h"
#include "savepicture.h"

#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    int size = 200;
    int shade = 30;
    int n = 1;
    for (; n < argc - 1; ++n) {
        if (std::strcmp(argv[n], "--named-temp") == 0)
            useNamedTemporaryFiles(true);
        else if (std::strcmp(argv[n], "--size") == 0 && n + 1 < argc - 1)
            size = std::atoi(argv[++n]);
        else if (std::strcmp(argv[n], "--shade") == 0 && n + 1 < argc - 1)
            shade = std::atoi(argv[++n]);
        else
            break;
    }
    if (n != argc - 1 || size < 1 || shade < 0 || shade > 255) {
        std::fputs("usage: save_probe [--named-temp] [--size N] [--shade N] PATH\n", stderr);
        return 2;
    }
    QImage picture(size, size, QImage::Format_RGB32);
    if (size == 200) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x, y, 128));
    } else {
        picture.fill(qRgb(shade, shade, shade));  // large: its length, and which save it is
    }
    try {
        savePicture(picture, QByteArray(argv[n]));
    } catch (const SaveError &error) {
        // The error box's first line, in the window's words.
        std::puts(qPrintable(saveFailureLine(error)));
        const char *name = strerrorname_np(error.systemError());
        std::fprintf(stderr, "%s\n", name ? name : "0");
        return 1;
    }
    return 0;
}
