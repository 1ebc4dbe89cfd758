#include "savedialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>

#include <unistd.h>

SaveDialog::SaveDialog(QWidget *parent) : QFileDialog(parent)
{
    // Qt's own dialog rather than the desktop's, so it looks and behaves the
    // same everywhere; no suffix is added and an existing file is replaced
    // unasked. The file-type box shows the filter's name alone.
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite
               | QFileDialog::HideNameFilterDetails);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(QString::fromUtf8("ビットマップ (*.bmp)"));
    setWindowModality(Qt::ApplicationModal);

    nameEdit_ = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    Q_ASSERT(nameEdit_);
    completer_ = nameEdit_->completer();
    if (auto *model = qobject_cast<QFileSystemModel *>(completer_ ? completer_->model() : nullptr)) {
        // The completer's own reaction to a loaded folder pops the list up
        // wherever its field is; it is passed on only for a field in use.
        disconnect(model, &QFileSystemModel::directoryLoaded, completer_, nullptr);
        connect(model, &QFileSystemModel::directoryLoaded, this,
                &SaveDialog::completeAfterLoading);
    }
    connect(nameEdit_, &QLineEdit::textEdited, this, [this] { typedSinceEntering_ = true; });
    connect(this, &QDialog::finished, this, &SaveDialog::hideCompletions);
    connect(this, &QFileDialog::directoryEntered, this, &SaveDialog::hideCompletions);

    // After the dialog's own update of the Save button.
    connect(nameEdit_, &QLineEdit::textChanged, this, &SaveDialog::enableSaveForLongName);
    connect(this, &QFileDialog::directoryEntered, this, &SaveDialog::enableSaveForLongName);
}

void SaveDialog::accept()
{
    // The dialog itself would silently refuse the name; saving reports it.
    if (nameTooLong()) {
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}

void SaveDialog::hideCompletions()
{
    // What was typed has been used up: by the dialog closing, or by entering
    // the folder it named.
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
