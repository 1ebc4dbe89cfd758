// What assistive technology reads of the window: each control's role and
// name, the picture's description and the progress bar's value, through
// Qt's accessibility interfaces (what AT-SPI passes on to a screen reader).
#include "errorbox.h"
#include "interfacelook.h"
#include "keptimage.h"
#include "mainwindow.h"
#include "paintbox.h"
#include "windowcontrols.h"
#include "windowdescription.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(QAccessible::Role)

namespace {

QAccessibleInterface *accessible(MainWindow &form, const QString &name)
{
    QObject *object = name == QLatin1String("mainWindow") ? &form
                                                     : form.findChild<QWidget *>(name);
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyInterfaceLook(); }
    void rolesAndNames_data();
    void rolesAndNames();
    void nothingInTheTreeIsNameless();
    void treeKeepsTheControlsInTheirPanels();
    void pictureDescribesTheLatestRender();
    void progressBarKeepsItsValue();
    void errorBoxReadsItsMessageOnce();
};

void AccessibilityTest::rolesAndNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");

    const auto row = [](const char *control, QAccessible::Role role, const char *name) {
        QTest::newRow(control) << QString::fromLatin1(control) << role << QString::fromUtf8(name);
    };
    // A frame (AT-SPI's role for a top-level window) named by its caption.
    row("mainWindow", QAccessible::Window, "Dedarezava ver. 1.00a  by Dirararev");
    // Each edit box by the label in front of it in the window's layout.
    row("xBox", QAccessible::EditableText, "x=");
    row("yBox", QAccessible::EditableText, "y=");
    row("widthBox", QAccessible::EditableText, "w=");
    row("colorBox", QAccessible::EditableText, "色ナンバー");
    row("limitBox", QAccessible::EditableText, "再帰数");
    row("paintBox", QAccessible::Graphic, "フラクタルの画像");
    row("keptImage", QAccessible::Graphic, "保存用の画像");
    row("progressBar", QAccessible::ProgressBar, "描画の進行状況");
    // Captions, as before, without the accelerator's "&".
    row("drawButton", QAccessible::Button, "描画(P)");
    row("resetViewButton", QAccessible::Button, "ﾃﾞﾌｫﾙﾄ(D)");
    row("detailSwitch", QAccessible::CheckBox, "詳細描画");
    row("keepSwitch", QAccessible::CheckBox, "保存する");
    row("exponentialButton", QAccessible::RadioButton, "超越関数");
    // The panels are named groups (AT-SPI "panel"), not frames that a reader
    // would take for windows without a title; the bevel is a line between
    // the mode switches and the colour number, a separator.
    row("viewPanel", QAccessible::Grouping, "表示範囲と描画");
    row("settingsPanel", QAccessible::Grouping, "保存・描画の種類・色");
    row("limitPanel", QAccessible::Grouping, "再帰数の設定");
    row("separatorLine", QAccessible::Separator, "");
}

void AccessibilityTest::rolesAndNames()
{
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);

    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QAccessibleInterface *iface = accessible(form, control);
    QVERIFY(iface && iface->isValid());
    QCOMPARE(iface->role(), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
}

// Every object a screen reader reaches under the window says what it is: a
// name, or the role of a separator, which needs none. No frame inside the
// window, as only a window is one.
void AccessibilityTest::nothingInTheTreeIsNameless()
{
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QList<QAccessibleInterface *> pending{accessible(form, QStringLiteral("mainWindow"))};
    int reached = 0;
    while (!pending.isEmpty()) {
        QAccessibleInterface *iface = pending.takeFirst();
        QVERIFY(iface && iface->isValid());
        ++reached;
        const QString what = iface->object()->objectName();
        QVERIFY2(iface->role() != QAccessible::Border, qPrintable(what));
        if (iface->role() != QAccessible::Separator)
            QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), qPrintable(what));
        for (int i = 0; i < iface->childCount(); ++i)
            pending.append(iface->child(i));
    }
    // The window and the 34 controls of its description.
    QCOMPARE(reached, 1 + int(mainWindowControls().size()));
}

// Each control is read inside its panel, in the order the window's
// description lists them: top to bottom in each panel, as they are seen.
void AccessibilityTest::treeKeepsTheControlsInTheirPanels()
{
    MainWindow form;
    QHash<QString, QStringList> read;
    for (const ControlSpec &row : mainWindowControls()) {
        const QString name = QString::fromUtf8(row.name);
        QAccessibleInterface *iface = accessible(form, name);
        QVERIFY2(iface && iface->parent(), row.name);
        QCOMPARE(iface->parent()->object()->objectName(), QString::fromUtf8(row.parent));
        QStringList &siblings = read[QString::fromUtf8(row.parent)];
        QCOMPARE(iface->parent()->indexOfChild(iface), int(siblings.size()));
        siblings.append(name);
    }
}

void AccessibilityTest::pictureDescribesTheLatestRender()
{
    MainWindow form;
    QAccessibleInterface *picture = accessible(form, QStringLiteral("paintBox"));
    QAccessibleInterface *kept = accessible(form, QStringLiteral("keptImage"));
    QVERIFY(picture && kept);
    // The picture's own commands follow what it shows, as no button names
    // them; the kept picture has none.
    const QString mouse = QString::fromUtf8(
        "。ホイールで拡大・縮小、ドラッグで移動、右クリックかメニューキーでメニュー、"
        "Alt+← と Alt+→ で前後の表示、Ctrl+C で画像をコピー");
    const QString nothing = QString::fromUtf8("まだ描画していません");
    QCOMPARE(picture->text(QAccessible::Description), nothing + mouse);
    QCOMPARE(kept->text(QAccessible::Description), nothing);

    // Start-up view (x -0.5, y 0, w 1.8, limit 100, colour 1), coarse, kept.
    control<QCheckBox>(form, "keepSwitch")->click();
    control<QPushButton>(form, "drawButton")->click();
    const QString first = QString::fromUtf8(
        "ﾏﾝﾃﾞﾙﾌﾞﾛ、通常描画、中心 x=-0.5 y=0、w=1.8、再帰数 100、色ナンバー 1");
    QCOMPARE(picture->text(QAccessible::Description), first + mouse);
    QCOMPARE(kept->text(QAccessible::Description), first);

    // Julia defaults, detailed, not kept: the kept picture still holds the
    // first render. In the Julia mode x and y are the constant, the view is
    // centred on 0.
    control<QRadioButton>(form, "juliaButton")->setChecked(true);
    control<QPushButton>(form, "resetViewButton")->click();
    control<QCheckBox>(form, "detailSwitch")->setChecked(true);
    control<QCheckBox>(form, "keepSwitch")->click();
    control<QPushButton>(form, "drawButton")->click();
    QCOMPARE(picture->text(QAccessible::Description),
             QString::fromUtf8("ｼﾞｭﾘｱ、詳細描画、定数 x=-0.745 y=0.113、中心 0、w=1.5、"
                               "再帰数 100、色ナンバー 1")
                 + mouse);
    QCOMPARE(kept->text(QAccessible::Description), first);

    // Zoomed in once and a limit raised by 20, exponential map: the values
    // as the edit boxes write them.
    control<QRadioButton>(form, "exponentialButton")->setChecked(true);
    control<QPushButton>(form, "resetViewButton")->click();
    control<QPushButton>(form, "zoomInButton")->click();
    control<QPushButton>(form, "raiseLimitButton")->click();
    control<QPushButton>(form, "drawButton")->click();
    QCOMPARE(picture->text(QAccessible::Description),
             QString::fromUtf8("超越関数、詳細描画、中心 x=0 y=0、w=0.5、再帰数 120、色ナンバー 1")
                 + mouse);
}

void AccessibilityTest::progressBarKeepsItsValue()
{
    MainWindow form;
    QAccessibleInterface *bar = accessible(form, QStringLiteral("progressBar"));
    QVERIFY(bar && bar->valueInterface());
    QCOMPARE(bar->valueInterface()->currentValue().toInt(), 0);
    QCOMPARE(bar->valueInterface()->maximumValue().toInt(), 100);
    // A detailed render steps the bar through its 201 columns to the full
    // maximum of 200.
    control<QCheckBox>(form, "detailSwitch")->setChecked(true);
    control<QPushButton>(form, "drawButton")->click();
    QCOMPARE(bar->valueInterface()->maximumValue().toInt(), 200);
    QCOMPARE(bar->valueInterface()->currentValue().toInt(), 200);
    QCOMPARE(bar->text(QAccessible::Name), QString::fromUtf8("描画の進行状況"));
}

// The box's message is read once: the names and descriptions of the box and
// of every object under it, what AT-SPI passes on to a screen reader.
void AccessibilityTest::errorBoxReadsItsMessageOnce()
{
    MainWindow form;
    form.show();
    const QString message = QString::fromUtf8("浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ");
    int readings = -1;
    QStringList texts;
    QTimer::singleShot(0, &form, [&] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        readings = 0;
        QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(box)};
        while (!pending.isEmpty()) {
            QAccessibleInterface *iface = pending.takeFirst();
            for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description}) {
                const QString text = iface->text(kind);
                texts << text;
                readings += int(text.count(message));
            }
            for (int i = 0; i < iface->childCount(); ++i)
                pending.append(iface->child(i));
        }
        box->close();
    });
    showErrorBox(&form, message);
    QVERIFY2(readings == 1, qPrintable(texts.join(QLatin1String(" | "))));
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
