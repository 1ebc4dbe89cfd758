#pragma once

#include <QFileDialog>

class QCompleter;
class QLineEdit;

// Qt's own file dialog set up for saving one kind of picture, with two of its
// habits corrected:
// - its file-name completer restarts completion when the file system model
//   finishes loading a folder, also after the dialog has closed or after it
//   has entered a folder whose name was typed; the list then pops up over a
//   hidden dialog or a field no longer typed in, and its popup grab takes
//   the keys and the first click of the main window. The list may show only
//   while the name field of the open dialog is being typed in.
// - it greys Save for a name longer than the folder allows and then ignores
//   Return; such a name is accepted, so that saving reports it.
class SaveDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit SaveDialog(QWidget *parent);

    void accept() override;

private:
    void hideCompletions();
    void completeAfterLoading(const QString &folder);
    bool nameTooLong() const;
    void enableSaveForLongName();

    QLineEdit *nameEdit_ = nullptr;
    QCompleter *completer_ = nullptr;
    bool typedSinceEntering_ = false;
};
