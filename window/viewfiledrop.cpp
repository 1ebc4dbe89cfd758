#include "viewfiledrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace {

// The one local file a drag carries, as the bytes the system names it by.
std::optional<QByteArray> fileOf(const QMimeData &data)
{
    const QList<QUrl> urls = data.urls();
    // A file on another host is no path here.
    if (urls.size() != 1 || !urls.first().isLocalFile() || !urls.first().host().isEmpty())
        return std::nullopt;
    // The path's bytes as the URL encodes them: a name that is no UTF-8
    // survives, where a QString would not.
    const QByteArray path =
        QByteArray::fromPercentEncoding(urls.first().path(QUrl::FullyEncoded).toLatin1());
    if (path.isEmpty() || path.contains('\0'))
        return std::nullopt;
    return path;
}

} // namespace

ViewFileDrop::ViewFileDrop(QWidget *window) : QObject(window)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    for (QWidget *child : window->findChildren<QWidget *>())
        if (child->acceptDrops())
            child->installEventFilter(this);
}

bool ViewFileDrop::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Files and addresses are the window's, even where file managers
        // offer their names as text too: an edit box takes no URL.
        if (!drop->mimeData() || !drop->mimeData()->hasUrls())
            return false;
        // Only a copy: a move would have the source delete the file, which
        // the window only reads.
        const std::optional<QByteArray> path = fileOf(*drop->mimeData());
        if (!path || !(drop->possibleActions() & Qt::CopyAction)) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (event->type() == QEvent::Drop)
            emit dropped(*path);
        return true;
    }
    default:
        return false;
    }
}
