// Writes the window's 32 x 32 icon as PNG files of larger sizes for the
// desktop's icon theme. Each icon pixel becomes a square block, so the
// larger icons stay as crisp as the original design.
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "dedarezava_icon.xpm"

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fputs("usage: iconscaler OUTPUT_DIR SIZE...\n", stderr);
        return 2;
    }
    const QImage icon(dedarezava_icon);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int n = 2; n < argc; ++n) {
        const int size = std::atoi(argv[n]);
        if (size <= 0 || size % icon.width() != 0) {
            std::fprintf(stderr, "iconscaler: %s is not a multiple of %d\n", argv[n],
                         icon.width());
            return 2;
        }
        const QImage scaled =
            icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QString path = out.filePath(QStringLiteral("%1.png").arg(size));
        if (!scaled.save(path, "PNG")) {
            std::fprintf(stderr, "iconscaler: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
