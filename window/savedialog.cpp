#include "savedialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QListView>
#include <QMimeDatabase>
#include <QMutex>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>
#include <QXmlStreamReader>

#include <algorithm>

#include <unistd.h>

namespace {

// The one kind of picture the dialog offers, and the files its list shows.
const char kPictureFilter[] = "ビットマップ (*.bmp)";
const char kPicturePattern[] = "*.bmp";

bool isPattern(const QString &name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// The list's columns, as Qt's file system model numbers them.
enum Column { kNameColumn, kSizeColumn, kTypeColumn, kDateColumn };

// A file's type in Japanese. Qt describes a file by its MIME type in the
// program's locale; shared-mime-info's file for the type has the
// description in every language. Asked from the model's own thread too.
class JapaneseFileTypes : public QFileIconProvider {
public:
    QString type(const QFileInfo &info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);  // folder, drive, ...: Qt's translated words
        return typeOf(QMimeDatabase().mimeTypeForFile(info), info.suffix());
    }
    // The type of a file of that name, by the name alone.
    QString typeOfName(const QString &name) const
    {
        return typeOf(QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension),
                      QFileInfo(name).suffix());
    }

private:
    QString typeOf(const QMimeType &mime, const QString &suffix) const
    {
        QString description;
        {
            const QMutexLocker lock(&mutex_);
            if (const auto known = descriptions_.constFind(mime.name()); known != descriptions_.cend())
                description = known.value();
        }
        if (description.isNull()) {
            description = describe(mime.name());
            const QMutexLocker lock(&mutex_);
            descriptions_.insert(mime.name(), description);
        }
        if (!description.isEmpty())
            return description;
        // As Qt's Japanese texts name a file of a type they do not know.
        return suffix.isEmpty() ? QString::fromUtf8("ファイル")
                                : QString::fromUtf8("%1 ファイル").arg(suffix.toUpper());
    }
    // "" where there is none.
    static QString describe(const QString &mimeName)
    {
        QFile file(QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                          QStringLiteral("mime/%1.xml").arg(mimeName)));
        if (!file.open(QIODevice::ReadOnly))
            return QLatin1String("");
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement
                && xml.name() == QLatin1String("comment")
                && xml.attributes().value(QLatin1String("xml:lang")) == QLatin1String("ja"))
                return xml.readElementText();
        }
        return QLatin1String("");
    }

    mutable QMutex mutex_;
    mutable QHash<QString, QString> descriptions_;
};

// Lives as long as the program: the model asks it from its own thread until
// the model itself has gone.
JapaneseFileTypes &japaneseFileTypes()
{
    static JapaneseFileTypes types;
    return types;
}

// Sizes and dates in the dialog's locale rather than the system's, the way
// Qt's model writes them in the system's.
class ListTexts : public QIdentityProxyModel {
public:
    ListTexts(const QLocale &locale, QObject *parent) : QIdentityProxyModel(parent), locale_(locale)
    {
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole
            && (index.column() == kSizeColumn || index.column() == kDateColumn)) {
            const auto *files = static_cast<const QFileSystemModel *>(sourceModel());
            const QModelIndex source = mapToSource(index);
            if (index.column() == kDateColumn)
                return locale_.toString(files->lastModified(source), QLocale::ShortFormat);
            if (!files->isDir(source))
                return locale_.formattedDataSize(files->size(source));
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    const QLocale locale_;
};

// Room for text in a cell of view, as its items lay it out.
int cellWidth(const QAbstractItemView *view, const QString &text, bool withIcon = false)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.text = text;
    option.features = QStyleOptionViewItem::HasDisplay;
    if (withIcon) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.decorationSize = view->iconSize().isValid()
            ? view->iconSize()
            : QSize(view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view),
                    view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view));
    }
    return view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).width();
}

} // namespace

SaveDialog::SaveDialog(QWidget *parent) : QFileDialog(parent)
{
    // Qt's own dialog rather than the desktop's, so it looks and behaves the
    // same everywhere; no suffix is added and an existing file is replaced
    // unasked. The file-type box shows the filter's name alone.
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite
               | QFileDialog::HideNameFilterDetails);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(QString::fromUtf8(kPictureFilter));
    setWindowModality(Qt::ApplicationModal);

    nameEdit_ = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    Q_ASSERT(nameEdit_);
    completer_ = nameEdit_->completer();
    model_ = findChild<QFileSystemModel *>(QStringLiteral("qt_filesystem_model"));
    Q_ASSERT(model_);
    setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    setIconProvider(&japaneseFileTypes());
    setProxyModel(new ListTexts(locale(), this));
    // The name's completer stays on the file system model itself, as
    // without the texts above: it completes by the model's own roles.
    if (completer_)
        completer_->setModel(model_);
    setViewMode(QFileDialog::Detail);
    if (auto *model = qobject_cast<QFileSystemModel *>(completer_ ? completer_->model() : nullptr)) {
        // The completer's own reaction to a loaded folder pops the list up
        // wherever its field is; it is passed on only for a field in use.
        disconnect(model, &QFileSystemModel::directoryLoaded, completer_, nullptr);
        connect(model, &QFileSystemModel::directoryLoaded, this,
                &SaveDialog::completeAfterLoading);
    }
    connect(nameEdit_, &QLineEdit::textEdited, this, [this] { typedSinceEntering_ = true; });
    connect(this, &QDialog::finished, this, &SaveDialog::hideCompletions);
    // The list takes the Return it closes; the name it leaves is acted on
    // all the same, once the list has put its choice into the field.
    connect(nameEdit_, &QLineEdit::returnPressed, this, [this] {
        if (completer_ && completer_->popup() && completer_->popup()->isVisible())
            QTimer::singleShot(0, this, &SaveDialog::acceptTyped);
    });
    connect(this, &QFileDialog::directoryEntered, this, &SaveDialog::hideCompletions);

    // After the dialog's own update of the Save button.
    connect(nameEdit_, &QLineEdit::textChanged, this, &SaveDialog::enableSaveForLongName);
    connect(this, &QFileDialog::directoryEntered, this, &SaveDialog::enableSaveForLongName);
}

// Wide enough for what the list typically shows: a picture's name of some
// twenty characters, a size up to four digits and two decimals, a
// picture's, a folder's or a text file's type (the longest of the common
// ones, listed after a pattern such as *), a date and time; the side bar
// for its places' names. Done once the dialog has its first layout, and only then:
// the user's own widths stay.
void SaveDialog::fitColumns()
{
    auto *tree = findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *sideBar = findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = findChild<QSplitter *>(QStringLiteral("splitter"));
    if (!tree || !sideBar || !splitter || splitter->count() != 2)
        return;
    QHeaderView *header = tree->header();
    const QStringList samples[] = {
        {QStringLiteral("mandelbrot-zoom-0001.bmp")},
        {locale().formattedDataSize(1023 * 1024)},
        {japaneseFileTypes().typeOfName(QStringLiteral("fractal.bmp")),
         japaneseFileTypes().typeOfName(QStringLiteral("notes.txt")),
         QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms")},
        {locale().toString(QDateTime(QDate(2026, 12, 28), QTime(20, 58)), QLocale::ShortFormat)},
    };
    int columns = 0;
    for (int column = kNameColumn; column <= kDateColumn; ++column) {
        int width = header->sectionSizeHint(column);
        for (const QString &sample : samples[column])
            width = std::max(width, cellWidth(tree, sample, column == kNameColumn));
        header->resizeSection(column, width);
        columns += width;
    }
    // A very long place name does not take the whole dialog.
    const int places = std::min(sideBar->sizeHintForColumn(0),
                                40 * sideBar->fontMetrics().averageCharWidth())
        + 2 * sideBar->frameWidth() + 2 * sideBar->spacing();

    // The dialog grows by what the side bar and the columns lack.
    const int list = columns + tree->verticalScrollBar()->sizeHint().width() + 2 * tree->frameWidth();
    const QList<int> sizes = splitter->sizes();
    const int lacking = std::max(places - sizes[0], 0) + std::max(list - sizes[1], 0);
    splitter->setSizes({std::max(places, sizes[0]), std::max(list, sizes[1])});
    if (lacking > 0)
        resize(width() + lacking, height());
}

void SaveDialog::showEvent(QShowEvent *event)
{
    // A pattern typed in an earlier opening no longer applies. The model is set
    // directly: choosing the filter again would also change the suffix of
    // the name offered.
    model_->setNameFilters({QString::fromLatin1(kPicturePattern)});
    QFileDialog::showEvent(event);
    if (!fitted_) {
        fitted_ = true;
        fitColumns();
    }
}

void SaveDialog::accept()
{
    const QString typed = nameEdit_->text();
    if (isPattern(typed)) {
        showMatching(typed);
        return;
    }
    // A folder typed, or chosen in the list with the field empty.
    if (const QStringList chosen = selectedFiles();
        !chosen.isEmpty() && QFileInfo(chosen.constFirst()).isDir()) {
        enterFolder(chosen.constFirst());
        return;
    }
    // The dialog itself would silently refuse the name; saving reports it.
    if (nameTooLong()) {
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}

void SaveDialog::acceptTyped()
{
    if (isVisible())
        accept();
}

void SaveDialog::enterFolder(const QString &folder)
{
    setDirectory(folder);
    nameEdit_->clear();
    // Qt tells of a folder entered from the list alone.
    emit directoryEntered(directory().absolutePath());
}

void SaveDialog::showMatching(const QString &typed)
{
    // A folder before the pattern is entered first, as a folder's name is.
    const qsizetype slash = typed.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        const QString part = typed.left(slash + 1);
        const QString folder = QFileInfo(directory(), part).absoluteFilePath();
        if (isPattern(part) || !QFileInfo(folder).isDir())
            return;
        enterFolder(folder);
    }
    model_->setNameFilters(typed.mid(slash + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts));
    // The pattern stays in view; the next name typed replaces it.
    nameEdit_->setText(typed.mid(slash + 1));
    nameEdit_->selectAll();
    hideCompletions();
}

void SaveDialog::hideCompletions()
{
    // What was typed has been used up: by the dialog closing, by entering
    // the folder it named or by listing the files it matched.
    typedSinceEntering_ = false;
    if (completer_ && completer_->popup())
        completer_->popup()->hide();
}

void SaveDialog::completeAfterLoading(const QString &folder)
{
    if (!isVisible() || !nameEdit_->hasFocus() || !typedSinceEntering_)
        return;
    // The completer's own slot keeps its rule: complete again only when the
    // list was hidden for want of a match while the folder was loading.
    // Newer Qt versions may not have it; the list then waits for the next key.
    QMetaObject::invokeMethod(completer_, "_q_fileSystemModelDirectoryLoaded",
                              Qt::DirectConnection, Q_ARG(QString, folder));
}

bool SaveDialog::nameTooLong() const
{
    // The dialog's own rule: characters against the folder's limit.
    const QString typed = nameEdit_->text();
    if (typed.isEmpty())
        return false;
    const QFileInfo info(directory(), typed);
    const long limit =
        ::pathconf(QFile::encodeName(info.absolutePath()).constData(), _PC_NAME_MAX);
    return limit >= 0 && info.fileName().size() > limit;
}

void SaveDialog::enableSaveForLongName()
{
    auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (!buttons)
        return;
    if (QPushButton *save = buttons->button(QDialogButtonBox::Save); save && nameTooLong())
        save->setEnabled(true);
}
