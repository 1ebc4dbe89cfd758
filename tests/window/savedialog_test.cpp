// The save dialog as the window runs it: made on first use, the name it
// offers and keeps, names too long for the folder, folders picked from its
// list and a pattern typed into it.
#include "interfacelook.h"
#include "mainwindow.h"
#include "windowcontrols.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

class SaveDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyInterfaceLook(); }
    void saveDialogIsMadeOnFirstUse();
    void saveDialogKeepsATypedNameAsIs();
    void saveDialogReportsANameTooLong();
    void saveDialogEntersAFolderPickedFromItsList();
    void saveDialogPatternLastsOneOpening();
    void saveDialogTypesFitTheirColumn();
};

void SaveDialogTest::saveDialogIsMadeOnFirstUse()
{
    MainWindow form;
    QCOMPARE(form.findChild<QFileDialog *>(), nullptr);
    QFileDialog *dialog = form.saveDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("saveDialog"));
    QCOMPARE(form.saveDialog(), dialog);
    QCOMPARE(form.findChildren<QFileDialog *>().size(), 1);
}

void SaveDialogTest::saveDialogKeepsATypedNameAsIs()
{
    // The real dialog: the first time it offers fractal.bmp; a name typed
    // without an extension is saved as typed.
    QTemporaryDir dir;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    MainWindow form;
    form.show();
    control<QCheckBox>(form, "keepSwitch")->click();
    control<QPushButton>(form, "drawButton")->click();

    QString offered;
    QString filter;
    QTimer::singleShot(0, &form, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // A failed check must not leave the dialog waiting.
        const auto close = qScopeGuard([dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
        QCOMPARE(dialog, form.saveDialog());
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        offered = name->text();
        filter = dialog->nameFilters().join(QLatin1Char(';'));
        // The file-type box shows the filter's name alone.
        QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        QCOMPARE(types->count(), 1);
        QCOMPARE(types->currentText(), QString::fromUtf8("ビットマップ"));
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        QVERIFY(dialog->defaultSuffix().isEmpty());
        name->setText(QStringLiteral("test"));
        static_cast<QDialog *>(dialog)->accept();
    });
    control<QPushButton>(form, "saveButton")->click();
    QDir::setCurrent(oldCurrent);

    QCOMPARE(offered, QStringLiteral("fractal.bmp"));
    QCOMPARE(filter, QString::fromUtf8("ビットマップ (*.bmp)"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"test"});
    QCOMPARE(QFileInfo(dir.filePath("test")).size(), 120054);
}

void SaveDialogTest::saveDialogReportsANameTooLong()
{
    // A name over the folder's 255-character limit: the dialog would grey
    // Save and ignore Return; saving it gives the creation error instead.
    QTemporaryDir dir;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    MainWindow form;
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    form.show();
    control<QCheckBox>(form, "keepSwitch")->click();
    control<QPushButton>(form, "drawButton")->click();

    const QString name(300, u'a');
    bool saveEnabled = false;
    QTimer::singleShot(0, &form, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        const auto close = qScopeGuard([dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->selectAll();
        QTest::keyClicks(edit, name);
        saveEnabled = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)
                          ->isEnabled();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    control<QPushButton>(form, "saveButton")->click();
    QDir::setCurrent(oldCurrent);

    QVERIFY(saveEnabled);
    QCOMPARE(reported, QStringList{QString::fromUtf8("ﾌｧｲﾙ %1 を作成できません")
                                       .arg(QDir(dir.path()).filePath(name))});
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void SaveDialogTest::saveDialogEntersAFolderPickedFromItsList()
{
    // "di" typed, the folder dir.bmp picked in the list of matching names
    // with Down and Return: that one Return puts the name into the field
    // and enters the folder, and the field is empty for the file's name.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dir.bmp")));
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const auto restoreCurrent = qScopeGuard([&] { QDir::setCurrent(oldCurrent); });
    MainWindow form;
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    form.show();
    control<QCheckBox>(form, "keepSwitch")->click();
    control<QPushButton>(form, "drawButton")->click();

    QString entered;
    QString fieldAfterEntering = QStringLiteral("-");
    QTimer::singleShot(0, &form, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        const auto close = qScopeGuard([dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("di"));
        QAbstractItemView *list = edit->completer()->popup();
        // The list comes once a thread of the dialog's has read the folder,
        // which on a busy machine under the sanitizers takes seconds.
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 30000);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!dialog->directory().absolutePath().endsWith(QFileInfo(dir.path()).fileName()));
        entered = dialog->directory().absolutePath();
        fieldAfterEntering = edit->text();
        QTest::keyClicks(edit, QStringLiteral("new.bmp"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    control<QPushButton>(form, "saveButton")->click();

    QCOMPARE(entered, QDir(dir.path()).filePath(QStringLiteral("dir.bmp")));
    QCOMPARE(fieldAfterEntering, QString());
    QCOMPARE(reported, QStringList());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"dir.bmp"});
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("dir.bmp/new.bmp"))).size(), 120054);
}

void SaveDialogTest::saveDialogPatternLastsOneOpening()
{
    // A pattern typed changes what the list shows until the dialog closes;
    // the next time it opens, it lists pictures again.
    QTemporaryDir dir;
    for (const char *name : {"a.bmp", "b.png"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const auto restoreCurrent = qScopeGuard([&] { QDir::setCurrent(oldCurrent); });
    MainWindow form;
    form.show();
    control<QCheckBox>(form, "keepSwitch")->click();
    control<QPushButton>(form, "drawButton")->click();

    // The list is filled and filtered a moment after it is asked to.
    int opened = 0;
    const auto open = [&](const QString &typed, const QStringList &expected) {
        QTimer::singleShot(0, &form, [&, typed] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            ++opened;
            const auto close = qScopeGuard([dialog] { dialog->reject(); });
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            QVERIFY(edit && view);
            if (!typed.isEmpty()) {
                edit->setText(typed);
                QTest::keyClick(edit, Qt::Key_Return);
                QVERIFY(dialog->isVisible());
            }
            const auto shown = [view] {
                QStringList names;
                for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                    names << view->model()->index(row, 0, view->rootIndex()).data().toString();
                names.sort();
                return names;
            };
            QTRY_COMPARE_WITH_TIMEOUT(shown(), expected, 30000);
        });
        control<QPushButton>(form, "saveButton")->click();
    };
    open(QStringLiteral("*.png"), {"b.png"});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(opened, 1);
    open(QString(), {"a.bmp"});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(opened, 2);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a.bmp", "b.png"}));
}

// The list's type column, as it opens, holds the types of the files it
// typically lists whole: a picture's, a folder's, and after a pattern such as
// * a text file's, the longest of them (平文テキストドキュメント).
void SaveDialogTest::saveDialogTypesFitTheirColumn()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    for (const char *name : {"a.bmp", "notes.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("text");
    }
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const auto restoreCurrent = qScopeGuard([&] { QDir::setCurrent(oldCurrent); });
    MainWindow form;
    form.show();
    control<QCheckBox>(form, "keepSwitch")->click();
    control<QPushButton>(form, "drawButton")->click();

    bool checked = false;
    QTimer::singleShot(0, &form, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        const auto close = qScopeGuard([dialog] { dialog->reject(); });
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(edit && tree && tree->isVisible());
        edit->setText(QStringLiteral("*"));
        QTest::keyClick(edit, Qt::Key_Return);
        // The folder is read, and the types found, by threads of the dialog's.
        // A folder's type is Qt's own word, in the language of the texts
        // loaded; the files' come from the MIME database in Japanese.
        constexpr int kTypeColumn = 2;
        const auto types = [tree] {
            QStringList found;
            for (int row = 0; row < tree->model()->rowCount(tree->rootIndex()); ++row)
                found << tree->model()->index(row, kTypeColumn, tree->rootIndex()).data().toString();
            return found;
        };
        QTRY_VERIFY_WITH_TIMEOUT(types().size() == 3 && !types().contains(QString()), 30000);
        QVERIFY2(types().contains(QString::fromUtf8("平文テキストドキュメント")), qPrintable(types().join(u',')));
        QVERIFY2(types().contains(QString::fromUtf8("Windows BMP 画像")), qPrintable(types().join(u',')));
        // What the widest of the rows shown needs, margins included.
        const int needed = static_cast<QAbstractItemView *>(tree)->sizeHintForColumn(kTypeColumn);
        const int width = tree->header()->sectionSize(kTypeColumn);
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
        checked = true;
    });
    control<QPushButton>(form, "saveButton")->click();
    QVERIFY(checked);
}

QTEST_MAIN(SaveDialogTest)
#include "savedialog_test.moc"
