#include "helptext.h"

#include "rendermode.h"

#include <iterator>
#include <string>

namespace {

const char kHelp[] = R"(Usage: dedarezava [--render FILE [options]]

Without arguments, opens the window. With --render, writes the picture of
one view as a 24-bit BMP file, the same file that Save writes in the window
with 保存する on, or as a PNG file of the same pixels, and opens no window
(no display is needed).

  --render FILE  write the picture to FILE, replacing any file of that name;
                 - is standard output (./- is a file named -)
  --format FMT   bmp or png; without it, png when FILE ends in .png (in any
                 case) and bmp otherwise, also for -
  --mode MODE    {modes} (default mandelbrot)
  --detailed     one pixel per sample instead of 2 x 2 blocks (詳細描画)
  --x X, --y Y   centre of the view; for julia the constant c = X + Yi
  --w W          half the view's span across the picture's shorter side, 0
                 or more
  --limit N      iteration limit, 1 to 2147483647 (default 100)
  --color N      colour number, 0 to 299 (default 1)
  --size N, --size WxH
                 the picture in pixels, N x N or W wide and H high (such as
                 3840x2160), each side an even number of 200 or more
                 (default 200, the window's picture); without --detailed a
                 multiple of 4. The shorter side spans the view, in more
                 samples as it grows; the longer one reaches further out at
                 the same spacing. A BMP file holds at most 4 GiB.
  --quiet        show no progress; it is shown only when standard error is a
                 terminal
  -h, --help     show this help and exit
  --version      show the version and exit

Values not given are those the window starts with (x -0.5, y 0, w 1.8,
limit 100, color 1) or, with --mode, that mode's defaults (julia -0.745,
0.113, 1.5; exponential 0, 0, 1). Numbers are read in full double precision
with '.' as the decimal separator, whatever the locale.

Exit status: 0 done; 1 a floating-point error in the render (the message is
the one the window shows; no file is written); 2 a bad argument, too little
memory, or FILE or standard output cannot be written (a picture is never
written to a terminal).
)";

// After the version line, as GNU programs print it; the holder is LICENSE's,
// the program's author. The empty line keeps the copyright and the licence
// on lines of their own in the manual page made from this text.
const char kVersionTail[] = R"(Copyright (C) 2026 Dirararev

License MIT: the MIT License, whose full text comes with the program.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.

Written by Dirararev.)";

} // namespace

QString modeNameList()
{
    QString list;
    const std::size_t count = std::size(kRenderModes);
    for (std::size_t m = 0; m < count; ++m) {
        if (m > 0)
            list += QLatin1String(m + 1 < count ? ", " : " or ");
        list += QLatin1String(modeDescriptor(kRenderModes[m]).name);
    }
    return list;
}

const char *helpText()
{
    static const std::string text = [] {
        std::string help = kHelp;
        const std::string field = "{modes}";
        help.replace(help.find(field), field.size(), modeNameList().toStdString());
        return help;
    }();
    return text.c_str();
}

QString versionText()
{
    return QStringLiteral("dedarezava " DEDAREZAVA_VERSION "\n") + QString::fromUtf8(kVersionTail);
}
