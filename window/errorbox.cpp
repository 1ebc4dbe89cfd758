#include "errorbox.h"

#include "applicationtitle.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSpacerItem>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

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

// The message's label, breaking a word too long for a line where it must: a
// path has no spaces to break at, and Qt's own label then widens the box
// past the screen. Its text stays whole for screen readers; only what it
// draws may lose the middle of a message too long for the screen.
class WrappingLabel : public QLabel
{
public:
    WrappingLabel(const QString &text, const QRect &screen) : QLabel(text), screen_(screen)
    {
        setWordWrap(true);  // asks the box's layout for height for width
    }

    QSize sizeHint() const override
    {
        fit();
        return {width_ + horizontalMargins(), heightForWidth(width_ + horizontalMargins())};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    int heightForWidth(int width) const override
    {
        const QMargins m = contentsMargins();
        return textHeight(width - horizontalMargins()) + m.top() + m.bottom();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QTextLayout layout;
        layOut(layout, contentsRect().width());
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        layout.draw(&painter, contentsRect().topLeft());
    }

private:
    // As wide as Qt lets a message be before it wraps; wider, and then cut
    // in the middle, only when the text would not fit the screen's height.
    // Done again each time, as the font is the box's only once it is shown.
    void fit() const
    {
        const int maxHeight = screen_.height() / 2;
        shown_ = text();
        width_ = std::min(naturalWidth(), std::min(screen_.width() / 2, 500));
        if (textHeight(width_) <= maxHeight)
            return;
        width_ = std::min(naturalWidth(), screen_.width() - 200);
        const QString ellipsis(QChar(0x2026));
        for (qsizetype keep = text().size() / 2; keep > 0 && textHeight(width_) > maxHeight;
             keep = keep * 9 / 10)
            shown_ = text().left(keep) + ellipsis + text().right(keep);
    }

    int horizontalMargins() const { return contentsMargins().left() + contentsMargins().right(); }

    // Lines of the given width, word boundaries first; the height they take.
    qreal layOut(QTextLayout &layout, int width) const
    {
        // A message of two lines (a failure and its reason) keeps its break.
        layout.setText(QString(shown_).replace(QLatin1Char('\n'), QChar::LineSeparator));
        layout.setFont(font());
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(width, 1));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        return y;
    }
    int textHeight(int width) const
    {
        QTextLayout layout;
        return static_cast<int>(std::ceil(layOut(layout, width)));
    }
    int naturalWidth() const
    {
        qreal widest = 0;
        for (const QString &line : text().split(QLatin1Char('\n')))
            widest = std::max(widest, QFontMetricsF(font()).horizontalAdvance(line));
        return static_cast<int>(std::ceil(widest)) + 1;
    }

    QRect screen_;
    mutable QString shown_;
    mutable int width_ = 0;
};

} // namespace

void showErrorBox(QWidget *parent, const QString &message)
{
    const QString caption = QString::fromUtf8(kApplicationTitle);
    // Holds the box's own label once it is replaced: out of the box, so
    // that a screen reader reads the message once, and alive until after
    // the box, which copies its text on Ctrl+C.
    QWidget replacedLabels;
    QMessageBox box(QMessageBox::Critical, caption, message + QLatin1Char('.'), QMessageBox::Ok,
                    parent);
    // A dialog over its window: a title and a close button, nothing to
    // minimise or maximise.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                       | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    box.setObjectName(QStringLiteral("ErrorBox"));
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        // A spacer as wide as the caption needs holds the box open; Qt fixes
        // the box's size from its layout when it is shown.
        grid->addItem(new QSpacerItem(captionRoom(caption), 0, QSizePolicy::Fixed,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
        // The message box keeps its own label, hidden, for what it copies
        // with Ctrl+C; the one shown wraps anywhere.
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            const QScreen *screen = parent && parent->screen() ? parent->screen()
                                                               : QGuiApplication::primaryScreen();
            auto *wrapping = new WrappingLabel(box.text(), screen->availableGeometry());
            wrapping->setObjectName(QStringLiteral("ErrorBoxText"));
            wrapping->setContentsMargins(label->contentsMargins());
            std::unique_ptr<QLayoutItem> replaced(grid->replaceWidget(label, wrapping));
            label->hide();
            label->setParent(&replacedLabels);
        }
    }
    box.exec();
}
