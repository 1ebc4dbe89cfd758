#include "errorbox.h"

#include "windowdescription.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

namespace {

// Room for the caption on a window manager's title bar: the text in a bold
// title font at least as large as the interface's, and beside it the
// window's icon and up to three buttons, each about as wide as the bar is
// high. Qt sizes the box to its message alone, which leaves a short message
// with a cut caption.
int captionRoom(const QString &caption)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setPixelSize(std::max(QFontInfo(font).pixelSize(), QFontInfo(QFont()).pixelSize()));
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int button = metrics.height() + 10;
    // Icon, three buttons and the bar's margins.
    return metrics.horizontalAdvance(caption) + 5 * button;
}

} // namespace

void showErrorBox(QWidget *parent, const QString &message)
{
    const QString caption = QString::fromUtf8(kApplicationTitle);
    QMessageBox box(QMessageBox::Critical, caption, message + QLatin1Char('.'), QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    // A spacer as wide as the caption needs holds the box open; Qt fixes the
    // box's size from its layout when it is shown.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        grid->addItem(new QSpacerItem(captionRoom(caption), 0, QSizePolicy::Fixed,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}
