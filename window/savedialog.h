#pragma once

#include <QFileDialog>

class QCompleter;
class QFileSystemModel;
class QLineEdit;

// Qt's own file dialog set up for saving one kind of picture, with some of its
// habits corrected:
// - its file-name completer restarts completion when the file system model
//   finishes loading a folder, also after the dialog has closed or after it
//   has entered a folder whose name was typed; the list then pops up over a
//   hidden dialog or a field no longer typed in, and its popup grab takes
//   the keys and the first click of the main window. The list may show only
//   while the name field of the open dialog is being typed in.
// - it greys Save for a name longer than the folder allows and then ignores
//   Return; such a name is accepted, so that saving reports it.
// - Return on a folder's name enters the folder but leaves its name in the
//   field, where the next name typed is appended to it; with the list up the
//   list takes the Return. The folder is entered on the first Return and the
//   field emptied for the file's name.
// - a name with a wildcard would be saved as it stands; it shows the files
//   that match it instead, as file dialogs have long done.
// - its list gives sizes and dates in the system's locale and file types in
//   the program's, English under a C or English locale, in columns too
//   narrow for them. Here they are Japanese, like the rest of the dialog,
//   and the columns and the side bar are wide enough to read them whole.
class SaveDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit SaveDialog(QWidget *parent);

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void acceptTyped();
    void enterFolder(const QString &folder);
    void showMatching(const QString &typed);
    void hideCompletions();
    void completeAfterLoading(const QString &folder);
    bool nameTooLong() const;
    void enableSaveForLongName();
    void fitColumns();

    QLineEdit *nameEdit_ = nullptr;
    QCompleter *completer_ = nullptr;
    QFileSystemModel *model_ = nullptr;
    bool typedSinceEntering_ = false;
    bool fitted_ = false;
};
