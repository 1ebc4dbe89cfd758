#include "savedialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>

namespace {

// The one kind of picture the dialog offers, and the files its list shows.
const char kPictureFilter[] = "ビットマップ (*.bmp)";
const char kPicturePattern[] = "*.bmp";

bool isPattern(const QString &name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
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

void SaveDialog::showEvent(QShowEvent *event)
{
    // A pattern typed in an earlier opening no longer applies. The model is set
    // directly: choosing the filter again would also change the suffix of
    // the name offered.
    model_->setNameFilters({QString::fromLatin1(kPicturePattern)});
    QFileDialog::showEvent(event);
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
