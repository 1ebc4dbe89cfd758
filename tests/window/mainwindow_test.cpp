// The main window against its description, its handlers, the render on
// screen, the error box and saving.
#include "faketarget.h"
#include "interfacelook.h"
#include "keptimage.h"
#include "paintbox.h"
#include "render.h"
#include "screencolor.h"
#include "mainwindow.h"
#include "windowbuilder.h"
#include "windowdescription.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QCompleter>
#include <QAbstractItemView>
#include <QMap>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <optional>

namespace {

struct Expected {
    const char *name;
    const char *className;
    const char *parent;
    QRect geometry;
    const char *text;
};

// Written from the window's layout table, independently of the code's own.
const Expected kControls[] = {
    {"keptImage", "KeptImage", "mainWindow", {32, 3, 200, 200}, nullptr},
    {"paintBox", "PaintBox", "mainWindow", {32, 3, 200, 200}, nullptr},
    {"progressBar", "QProgressBar", "mainWindow", {19, 205, 230, 16}, nullptr},
    {"viewPanel", "QFrame", "mainWindow", {0, 224, 425, 57}, nullptr},
    {"xLabel", "QLabel", "viewPanel", {8, 10, 12, 12}, "x="},
    {"yLabel", "QLabel", "viewPanel", {8, 34, 12, 12}, "y="},
    {"widthLabel", "QLabel", "viewPanel", {224, 10, 12, 12}, "w="},
    {"xBox", "QLineEdit", "viewPanel", {24, 8, 105, 20}, "-0.5"},
    {"yBox", "QLineEdit", "viewPanel", {24, 32, 105, 20}, "0.0"},
    {"widthBox", "QLineEdit", "viewPanel", {240, 8, 105, 20}, "1.8"},
    {"panLeftButton", "QPushButton", "viewPanel", {136, 8, 33, 17}, "左(&4)"},
    {"panRightButton", "QPushButton", "viewPanel", {176, 8, 33, 17}, "右(&6)"},
    {"panUpButton", "QPushButton", "viewPanel", {136, 32, 33, 17}, "上(&8)"},
    {"panDownButton", "QPushButton", "viewPanel", {176, 32, 33, 17}, "下(&2)"},
    {"zoomOutButton", "QPushButton", "viewPanel", {240, 32, 41, 17}, "縮小(&-)"},
    {"zoomInButton", "QPushButton", "viewPanel", {288, 32, 41, 17}, "拡大(&+)"},
    {"resetViewButton", "QPushButton", "viewPanel", {360, 8, 57, 17}, "ﾃﾞﾌｫﾙﾄ(&D)"},
    {"drawButton", "QPushButton", "viewPanel", {360, 32, 57, 17}, "描画(&P)"},
    {"settingsPanel", "QFrame", "mainWindow", {344, 0, 81, 223}, nullptr},
    {"saveButton", "QPushButton", "settingsPanel", {16, 8, 57, 17}, "保存(&S)"},
    {"keepSwitch", "QCheckBox", "settingsPanel", {8, 32, 65, 17}, "保存する"},
    {"detailSwitch", "QCheckBox", "settingsPanel", {8, 48, 69, 17}, "詳細描画"},
    {"mandelbrotButton", "QRadioButton", "settingsPanel", {8, 88, 68, 17}, "ﾏﾝﾃﾞﾙﾌﾞﾛ"},
    {"juliaButton", "QRadioButton", "settingsPanel", {8, 104, 65, 17}, "ｼﾞｭﾘｱ"},
    {"exponentialButton", "QRadioButton", "settingsPanel", {8, 120, 68, 17}, "超越関数"},
    {"separatorLine", "QFrame", "settingsPanel", {2, 152, 77, 2}, nullptr},
    {"colorLabel", "QLabel", "settingsPanel", {8, 160, 57, 12}, "色ナンバー"},
    {"colorBox", "QLineEdit", "settingsPanel", {8, 176, 65, 20}, "1"},
    {"newColorButton", "QPushButton", "settingsPanel", {16, 200, 57, 17}, "色変更(&C)"},
    {"limitPanel", "QFrame", "mainWindow", {255, 0, 88, 223}, nullptr},
    {"limitLabel", "QLabel", "limitPanel", {8, 136, 36, 12}, "再帰数"},
    {"limitBox", "QLineEdit", "limitPanel", {8, 152, 73, 20}, "100"},
    {"raiseLimitButton", "QPushButton", "limitPanel", {24, 176, 57, 17}, "増やす(&9)"},
    {"lowerLimitButton", "QPushButton", "limitPanel", {24, 200, 57, 17}, "減らす(&3)"},
};

QString textOf(const QWidget *w)
{
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    return {};
}

// Colour of the picture's pixel (x, y) as the window shows it.
QRgb shownPixel(MainWindow &form, int x, int y)
{
    const QImage shot = form.grab(QRect(32 + x, 3 + y, 1, 1)).toImage();
    return shot.pixel(0, 0) | 0xFF000000u;
}

// The window against the table above: its name, caption, size and place,
// every control's class, parent, place and text, and nothing beyond them.
void compareWithDescription(QWidget &window)
{
    QCOMPARE(window.objectName(), QStringLiteral("mainWindow"));
    QCOMPARE(window.windowTitle(), QString::fromUtf8("Dedarezava ver. 1.00a  by Dirararev"));
    QCOMPARE(window.size(), QSize(425, 281));
    QCOMPARE(window.minimumSize(), QSize(425, 281));
    QCOMPARE(window.maximumSize(), QSize(425, 281));
    QCOMPARE(window.pos(), QPoint(195, 104));

    QSet<QString> seen;
    for (const Expected &e : kControls) {
        const QString name = QString::fromUtf8(e.name);
        auto *w = window.findChild<QWidget *>(name);
        QVERIFY2(w, e.name);
        seen.insert(name);
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()),
                 QString::fromLatin1(e.className));
        QCOMPARE(w->parentWidget()->objectName(), QString::fromUtf8(e.parent));
        if (qobject_cast<QLabel *>(w)) {
            // A label grows to its caption should the font need it.
            QCOMPARE(w->pos(), e.geometry.topLeft());
            QVERIFY2(w->width() >= e.geometry.width() && w->width() <= e.geometry.width() + 4,
                     e.name);
            QVERIFY2(w->height() >= e.geometry.height() && w->height() <= e.geometry.height() + 2,
                     e.name);
        } else {
            QCOMPARE(w->geometry(), e.geometry);
        }
        if (e.text)
            QCOMPARE(textOf(w), QString::fromUtf8(e.text));
    }
    // Nothing beyond the table (the save dialog is a window of its own).
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if (w->isWindow() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (w->parentWidget() != &window && !w->parentWidget()->objectName().endsWith(QLatin1String("Panel")))
            continue;
        QVERIFY2(seen.contains(w->objectName()), qPrintable(w->objectName()));
    }
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyInterfaceLook(); }

    void windowMatchesItsDescription();
    void builderMakesTheDescribedWindow();
    void captionsFitInTheInterfaceFont();

    void handlers_data();
    void handlers();
    void zoomInTexts();
    void editBoxesShowTheirStart();
    void zoomingReachesZeroAndStays();
    void overflowKeepsTheValue_data();
    void overflowKeepsTheValue();
    void colourNumberIsSeededByTheSecond();
    void decimalSeparatorFollowsTheLocale();

    void keysOnTheWindow_data();
    void keysOnTheWindow();
    void tabCyclesThroughTheWindow();

    void formHasTheWindowColour();
    void screenColors_data();
    void screenColors();
    void renderShowsTheEngineColours();
    void drawIsDisabledDuringARender();
    void pictureSurvivesHidingTheKeptImage();
    void typedTextIsNeverRead();
    void keysDuringARenderWaitForIt();
    void closeDuringARenderWaitsForIt();
    void renderErrorShowsOneBoxAndEnablesDraw();
    void errorBoxLooksRight();

    void saveButtonState();
    void saveWritesAndRemembersTheName();
    void saveDialogIsMadeOnFirstUse();
    void saveDialogKeepsATypedNameAsIs();
    void saveDialogReportsANameTooLong();
    void saveDialogEntersAFolderPickedFromItsList();
    void saveDialogPatternLastsOneOpening();
    void saveErrorsAreReported();
};

void MainWindowTest::windowMatchesItsDescription()
{
    MainWindow form;
    compareWithDescription(form);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!form.windowIcon().isNull());
    QCOMPARE(form.windowIcon().availableSizes().value(0), QSize(32, 32));

    // Initial states.
    QVERIFY(!form.saveButton->isEnabled());
    QVERIFY(form.mandelbrotButton->isChecked());
    QVERIFY(!form.juliaButton->isChecked() && !form.exponentialButton->isChecked());
    QVERIFY(!form.detailSwitch->isChecked() && !form.keepSwitch->isChecked());
    QCOMPARE(form.progressBar->minimum(), 0);
    QCOMPARE(form.progressBar->maximum(), 100);
    QCOMPARE(form.progressBar->value(), 0);
    QVERIFY(form.keptImage->isVisibleTo(&form));
    QVERIFY(!form.keptImage->hasPicture());
    // keptImage lies below the paint box.
    const QObjectList order = form.children();
    QVERIFY(order.indexOf(form.keptImage) < order.indexOf(form.paintBox));
    // Only limitBox of the edit boxes takes the focus by Tab.
    for (QLineEdit *e : {form.xBox, form.yBox, form.widthBox, form.colorBox})
        QCOMPARE(e->focusPolicy(), Qt::ClickFocus);
    QVERIFY(form.limitBox->focusPolicy() & Qt::TabFocus);
    QCOMPARE(form.progressBar->focusPolicy(), Qt::NoFocus);
    for (QPushButton *b : form.findChildren<QPushButton *>()) {
        if (b->window() != &form)
            continue;  // the save dialog's own
        QVERIFY(!b->autoDefault());
        QVERIFY(!b->isDefault());
    }

    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.drawButton);
}

// The builder alone on a plain widget, as the startup bench's reference
// window uses it: the described window, and the controls handed on in the
// window's tab order.
void MainWindowTest::builderMakesTheDescribedWindow()
{
    QWidget window;
    const BuiltWindow built = buildMainWindow(window);
    compareWithDescription(window);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(built.byName.value(QStringLiteral("mainWindow")), &window);
    QCOMPARE(built.byName.value(QStringLiteral("separatorLine")),
             window.findChild<QWidget *>(QStringLiteral("separatorLine")));

    // The form's places: viewPanel 0, settingsPanel 1, progressBar 2, limitPanel 3; a
    // panel's controls follow their own places within it. Labels and the
    // bevel have none.
    const QStringList expected = {
        "xBox", "yBox", "widthBox", "panLeftButton", "panRightButton", "panUpButton", "panDownButton",
        "zoomOutButton", "zoomInButton", "resetViewButton", "drawButton",
        "saveButton", "mandelbrotButton", "juliaButton", "newColorButton", "colorBox", "detailSwitch",
        "keepSwitch", "exponentialButton",
        "progressBar",
        "limitBox", "raiseLimitButton", "lowerLimitButton"};
    QStringList order;
    for (const QWidget *w : built.tabOrder)
        order << w->objectName();
    QCOMPARE(order, expected);
}

void MainWindowTest::captionsFitInTheInterfaceFont()
{
    MainWindow form;
    const QFontInfo info(form.drawButton->font());
    QCOMPARE(info.family(), QStringLiteral("Monapo"));
    QCOMPARE(info.pixelSize(), 12);

    for (QWidget *w : form.findChildren<QWidget *>()) {
        QString text = textOf(w);
        if (text.isEmpty() || qobject_cast<QLineEdit *>(w))
            continue;
        text.remove(QLatin1Char('&'));
        const QFontMetrics metrics(w->font());
        for (const QChar ch : text)
            QVERIFY2(metrics.inFont(ch), qPrintable(w->objectName() + QLatin1Char(' ') + ch));
        // Room the style leaves for the caption itself.
        int room = w->width();
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && !qobject_cast<QPushButton *>(w)) {
            const bool radio = qobject_cast<QRadioButton *>(w);
            QStyleOptionButton option;
            option.initFrom(b);
            room -= w->style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth
                                                  : QStyle::PM_IndicatorWidth, &option, w)
                + w->style()->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                                : QStyle::PM_CheckBoxLabelSpacing, &option, w);
        } else if (qobject_cast<QPushButton *>(w)) {
            room -= 2;  // the button's frame
        }
        QVERIFY2(metrics.horizontalAdvance(text) <= room,
                 qPrintable(QStringLiteral("%1: %2 > %3").arg(w->objectName())
                                .arg(metrics.horizontalAdvance(text)).arg(room)));
        QVERIFY2(metrics.height() <= w->height(), qPrintable(w->objectName()));
    }
}

struct Start {
    double x, y, w;
    int limit;
};

void MainWindowTest::handlers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<Start>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("w");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("edits");  // xBox, yBox, widthBox, limitBox after

    const Start initial{-0.5, 0.0, 1.8, 100};
    // Edits a handler does not rewrite keep their start-up texts.
    QTest::newRow("left: -0.5 - 1.8") << 0 << initial << "panLeftButton" << -2.3 << 0.0 << 1.8 << 100
                                      << QStringList{"-2.3", "0.0", "1.8", "100"};
    QTest::newRow("right: -0.5 + 1.8") << 0 << initial << "panRightButton" << 1.3 << 0.0 << 1.8 << 100
                                       << QStringList{"1.3", "0.0", "1.8", "100"};
    QTest::newRow("up: 0 + 1.8 * 0.5") << 0 << initial << "panUpButton" << -0.5 << 0.9 << 1.8 << 100
                                       << QStringList{"-0.5", "0.9", "1.8", "100"};
    QTest::newRow("down") << 0 << initial << "panDownButton" << -0.5 << -0.9 << 1.8 << 100
                          << QStringList{"-0.5", "-0.9", "1.8", "100"};
    QTest::newRow("zoom out") << 0 << initial << "zoomOutButton" << -0.5 << 0.0 << 3.6 << 100
                              << QStringList{"-0.5", "0.0", "3.6", "100"};
    QTest::newRow("zoom in") << 0 << initial << "zoomInButton" << -0.5 << 0.0 << 0.9 << 100
                             << QStringList{"-0.5", "0.0", "0.9", "100"};
    QTest::newRow("more iterations") << 0 << initial << "raiseLimitButton" << -0.5 << 0.0 << 1.8 << 120
                                     << QStringList{"-0.5", "0.0", "1.8", "120"};
    QTest::newRow("fewer iterations") << 0 << initial << "lowerLimitButton" << -0.5 << 0.0 << 1.8 << 80
                                      << QStringList{"-0.5", "0.0", "1.8", "80"};
    QTest::newRow("20 stays 20 and is written")
        << 0 << Start{-0.5, 0.0, 1.8, 20} << "lowerLimitButton" << -0.5 << 0.0 << 1.8 << 20
        << QStringList{"-0.5", "0.0", "1.8", "20"};
    QTest::newRow("40 gives 20") << 0 << Start{-0.5, 0.0, 1.8, 40} << "lowerLimitButton" << -0.5 << 0.0
                                 << 1.8 << 20 << QStringList{"-0.5", "0.0", "1.8", "20"};
    // Defaults write xBox, yBox, widthBox and limitBox; a zero y reads "0".
    QTest::newRow("defaults, Mandelbrot") << 0 << Start{3, 4, 5, 260} << "resetViewButton" << -0.5 << 0.0
                                          << 1.8 << 100 << QStringList{"-0.5", "0", "1.8", "100"};
    QTest::newRow("defaults, Julia") << 1 << initial << "resetViewButton" << -0.745 << 0.113 << 1.5 << 100
                                     << QStringList{"-0.745", "0.113", "1.5", "100"};
    QTest::newRow("defaults, exponential map") << 2 << initial << "resetViewButton" << 0.0 << 0.0 << 1.0
                                               << 100 << QStringList{"0", "0", "1", "100"};
    // In the Julia mode the pans move the constant the same way.
    QTest::newRow("left in the Julia mode") << 1 << initial << "panLeftButton" << -2.3 << 0.0 << 1.8
                                            << 100 << QStringList{"-2.3", "0.0", "1.8", "100"};
}

void MainWindowTest::handlers()
{
    QFETCH(int, mode);
    QFETCH(Start, start);
    QFETCH(QString, button);
    MainWindow form;
    (QRadioButton *[]){form.mandelbrotButton, form.juliaButton, form.exponentialButton}[mode]->setChecked(true);
    ViewParameters &p = form.viewParameters();
    p.x = start.x;
    p.y = start.y;
    p.w = start.w;
    p.iterationLimit = start.limit;
    p.colorNumber = 42;

    form.findChild<QPushButton *>(button)->click();

    QTEST(p.x, "x");
    QTEST(p.y, "y");
    QTEST(p.w, "w");
    QTEST(int(p.iterationLimit), "limit");
    QCOMPARE(p.colorNumber, 42);
    QFETCH(QStringList, edits);
    QCOMPARE((QStringList{form.xBox->text(), form.yBox->text(), form.widthBox->text(),
                          form.limitBox->text()}),
             edits);
    QCOMPARE(form.colorBox->text(), QStringLiteral("1"));
}

void MainWindowTest::zoomInTexts()
{
    // 1.8 / 2^n: fixed notation while the value is at least 1E-4.
    MainWindow form;
    const QStringList expected = {
        "0.9", "0.45", "0.225", "0.1125", "0.05625", "0.028125", "0.0140625",
        "0.00703125", "0.003515625", "0.0017578125", "0.00087890625", "0.000439453125",
        "0.0002197265625", "0.00010986328125", "5.4931640625E-5"};
    for (int n = 0; n < expected.size(); ++n) {
        form.zoomInButton->click();
        QCOMPARE(form.widthBox->text(), expected[n]);
    }
}

void MainWindowTest::editBoxesShowTheirStart()
{
    // Each handler with the edit boxes it writes.
    MainWindow form;
    const QList<std::pair<QPushButton *, QList<QLineEdit *>>> writes = {
        {form.panLeftButton, {form.xBox}},   {form.panRightButton, {form.xBox}},
        {form.panUpButton, {form.yBox}},   {form.panDownButton, {form.yBox}},
        {form.zoomOutButton, {form.widthBox}},   {form.zoomInButton, {form.widthBox}},
        {form.resetViewButton, {form.xBox, form.yBox, form.widthBox, form.limitBox}},
        {form.newColorButton, {form.colorBox}},   {form.raiseLimitButton, {form.limitBox}},
        {form.lowerLimitButton, {form.limitBox}},
    };
    const QList<QLineEdit *> edits = {form.xBox, form.yBox, form.widthBox, form.colorBox, form.limitBox};
    for (const auto &[button, written] : writes) {
        for (QLineEdit *edit : edits)
            edit->end(false);
        button->click();
        for (QLineEdit *edit : written)
            QVERIFY2(edit->cursorPosition() == 0,
                     qPrintable(button->objectName() + QLatin1Char(' ') + edit->objectName()));
    }

    // Texts wider than the 105-pixel box: 16 zoom-ins from the start make w
    // 1.8 / 2^16 = 2.74658203125E-5, and a pan to the left then gives
    // x = -0.5000274658203125, shown with 15 digits. Shown from its end the
    // box would hide the minus sign.
    form.resetViewButton->click();
    for (int n = 0; n < 16; ++n)
        form.zoomInButton->click();
    form.panLeftButton->click();
    QCOMPARE(form.xBox->text(), QStringLiteral("-0.500027465820313"));
    QVERIFY(form.xBox->fontMetrics().horizontalAdvance(form.xBox->text())
            > form.xBox->width() - 8);
    QCOMPARE(form.xBox->cursorPosition(), 0);
    // Four more zoom-ins: 1.8 / 2^20 = 1.71661376953125E-6.
    for (int n = 0; n < 4; ++n)
        form.zoomInButton->click();
    QCOMPARE(form.widthBox->text(), QStringLiteral("1.71661376953125E-6"));
    QCOMPARE(form.widthBox->cursorPosition(), 0);
}

void MainWindowTest::zoomingReachesZeroAndStays()
{
    // 1.8 = 1.8 * 2^0 halves exactly down to the smallest denormal 2^-1074 at
    // step 1075; the 1076th halving rounds to 0 with no error.
    MainWindow form;
    int reported = 0;
    form.reportError = [&](const QString &) { ++reported; };
    for (int n = 0; n < 1075; ++n)
        form.zoomInButton->click();
    QVERIFY(form.viewParameters().w > 0);
    form.zoomInButton->click();
    QCOMPARE(form.viewParameters().w, 0.0);
    QCOMPARE(form.widthBox->text(), QStringLiteral("0"));
    form.zoomOutButton->click();
    QCOMPARE(form.viewParameters().w, 0.0);
    QCOMPARE(form.widthBox->text(), QStringLiteral("0"));
    QCOMPARE(reported, 0);
}

void MainWindowTest::overflowKeepsTheValue_data()
{
    QTest::addColumn<int>("zoomOuts");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    // 1.8 * 2^1023 ~ 1.6E308 is the last double; one more doubling overflows.
    QTest::newRow("1024th zoom-out") << 1023 << -0.5 << "zoomOutButton" << "widthBox";
    QTest::newRow("pan right past the range") << 1023 << 1e308 << "panRightButton" << "xBox";
    QTest::newRow("pan left past the range") << 1023 << -1e308 << "panLeftButton" << "xBox";
}

void MainWindowTest::overflowKeepsTheValue()
{
    QFETCH(int, zoomOuts);
    QFETCH(double, x);
    QFETCH(QString, button);
    QFETCH(QString, edit);
    MainWindow form;
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    for (int n = 0; n < zoomOuts; ++n)
        form.zoomOutButton->click();
    QVERIFY(reported.isEmpty());
    form.viewParameters().x = x;
    auto *box = form.findChild<QLineEdit *>(edit);
    box->setText(QStringLiteral("before"));
    const ViewParameters before = form.viewParameters();

    form.findChild<QPushButton *>(button)->click();

    QCOMPARE(reported, QStringList{QString::fromUtf8("浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ")});
    QCOMPARE(form.viewParameters().x, before.x);
    QCOMPARE(form.viewParameters().w, before.w);
    QCOMPARE(box->text(), QStringLiteral("before"));
}

void MainWindowTest::colourNumberIsSeededByTheSecond()
{
    MainWindow form;
    std::int64_t now = 1700000000;
    form.currentTimeSeconds = [&] { return now; };
    form.newColorButton->click();
    const int first = form.viewParameters().colorNumber;
    QCOMPARE(form.colorBox->text(), QString::number(first));
    form.newColorButton->click();
    QCOMPARE(form.viewParameters().colorNumber, first);  // same second, same number

    QSet<int> seen;
    for (int s = 0; s < 20; ++s) {
        now = 1700000000 + s;
        form.newColorButton->click();
        const int n = form.viewParameters().colorNumber;
        QVERIFY(n >= 0 && n < 300);
        QCOMPARE(form.colorBox->text(), QString::number(n));
        seen.insert(n);
    }
    QVERIFY2(seen.size() > 10, "other seconds give other numbers");
}

void MainWindowTest::decimalSeparatorFollowsTheLocale()
{
    // A locale change is announced to the window; the separator is re-read
    // from the system, which here is the C locale's ".".
    MainWindow form;
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(&form, &change);
    form.panLeftButton->click();
    QCOMPARE(form.xBox->text(), QStringLiteral("-2.3"));
}

void MainWindowTest::keysOnTheWindow_data()
{
    QTest::addColumn<QString>("focus");  // empty: the window itself
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("clicked");  // empty: none
    QTest::addColumn<QString>("edit1");    // xBox's text afterwards

    const int none = Qt::NoModifier, alt = Qt::AltModifier;
    QTest::newRow("4 on a button pans left") << "drawButton" << int(Qt::Key_4) << none << "panLeftButton" << "-2.3";
    QTest::newRow("d on a check box") << "detailSwitch" << int(Qt::Key_D) << none << "resetViewButton" << "-0.5";
    QTest::newRow("+ on a radio button") << "mandelbrotButton" << int(Qt::Key_Plus) << none << "zoomInButton" << "-0.5";
    QTest::newRow("keypad 9 on a button") << "panLeftButton" << int(Qt::Key_9) << int(Qt::KeypadModifier) << "raiseLimitButton" << "-0.5";
    QTest::newRow("4 with no control focused") << "" << int(Qt::Key_4) << none << "panLeftButton" << "-2.3";
    QTest::newRow("4 in xBox is typed") << "xBox" << int(Qt::Key_4) << none << "" << "-0.54";
    QTest::newRow("Alt+4 in xBox clicks") << "xBox" << int(Qt::Key_4) << alt << "panLeftButton" << "-2.3";
    QTest::newRow("S while Save is disabled") << "drawButton" << int(Qt::Key_S) << none << "" << "-0.5";
    QTest::newRow("Alt+S while Save is disabled") << "limitBox" << int(Qt::Key_S) << alt << "" << "-0.5";
    QTest::newRow("Enter on a button") << "panRightButton" << int(Qt::Key_Return) << none << "panRightButton" << "1.3";
    QTest::newRow("Enter on a check box") << "detailSwitch" << int(Qt::Key_Return) << none << "" << "-0.5";
    QTest::newRow("Enter with no control focused") << "" << int(Qt::Key_Return) << none << "" << "-0.5";
    QTest::newRow("Space on a button") << "panLeftButton" << int(Qt::Key_Space) << none << "panLeftButton" << "-2.3";
    QTest::newRow("Esc does nothing") << "drawButton" << int(Qt::Key_Escape) << none << "" << "-0.5";
}

void MainWindowTest::keysOnTheWindow()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, clicked);
    QFETCH(QString, edit1);
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget *focused = focus.isEmpty() ? static_cast<QWidget *>(&form)
                                       : form.findChild<QWidget *>(focus);
    focused->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(focused))
        edit->end(false);
    QMap<QString, int> clicks;
    for (QPushButton *b : form.findChildren<QPushButton *>())
        if (b->window() == &form)
            connect(b, &QPushButton::clicked, &form, [&clicks, b] { ++clicks[b->objectName()]; });

    QTest::keyClick(form.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QMap<QString, int> expected;
    if (!clicked.isEmpty())
        expected[clicked] = 1;
    QCOMPARE(clicks, expected);  // at once, not from a timer
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(form.xBox->text(), edit1);
    QTest::qWait(200);
    QCOMPARE(clicks, expected);
    QVERIFY(form.isVisible());
}

void MainWindowTest::tabCyclesThroughTheWindow()
{
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.juliaButton->setChecked(true);  // the group's stop is the checked one
    // From Draw; Save is disabled and skipped.
    const QStringList expected = {"juliaButton", "newColorButton", "detailSwitch",
                                  "keepSwitch", "limitBox", "raiseLimitButton", "lowerLimitButton", "panLeftButton",
                                  "panRightButton", "panUpButton", "panDownButton", "zoomOutButton", "zoomInButton",
                                  "resetViewButton", "drawButton"};
    QStringList seen;
    for (int n = 0; n < expected.size(); ++n) {
        QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, expected);
    QTest::keyClick(form.windowHandle(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form.resetViewButton);
}

void MainWindowTest::formHasTheWindowColour()
{
    // The form is painted with the window colour of the system-colour table
    // (index 5, white), the panels with the button face; before the first
    // render the picture square shows the form.
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRgb white = qRgb(255, 255, 255);
    QCOMPARE(screenColor(TColor(0x80000005)) | 0xFF000000u, white);
    const QImage shot = form.grab().toImage();
    QCOMPARE(shot.pixel(5, 5) | 0xFF000000u, white);          // left margin
    QCOMPARE(shot.pixel(32 + 100, 3 + 100) | 0xFF000000u, white);  // the empty picture
    QCOMPARE(shot.pixel(100, 215) | 0xFF000000u, white);      // beside the progress bar
    // Inside viewPanel, left of its labels.
    const QRgb face = form.viewPanel->palette().color(QPalette::Button).rgb();
    QVERIFY(face != white);
    QCOMPARE(shot.pixel(4, 224 + 45) | 0xFF000000u, face);
    QCOMPARE(shot.pixel(344 + 4, 100) | 0xFF000000u, face);   // settingsPanel
}

void MainWindowTest::screenColors_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("red in the low byte") << 0x0000F03D << qRgb(0x3D, 0xF0, 0);
    QTest::newRow("blue in the third byte") << 0x00FF0000 << qRgb(0, 0, 0xFF);
    QTest::newRow("top byte ignored") << 0x0100317D << qRgb(0x7D, 0x31, 0);
    QTest::newRow("black") << 0 << qRgb(0, 0, 0);
    // -2143477813 = 0x803DF0CB: low byte 0xCB = 203, no such system colour.
    QTest::newRow("wrapped, unknown index") << -2143477813 << qRgb(0, 0, 0);
    QTest::newRow("index 5 is the window, white") << int(0x80000005) << qRgb(255, 255, 255);
    QTest::newRow("index 15 is the button face") << int(0x8000000F) << qRgb(0xEF, 0xEF, 0xEF);
    QTest::newRow("index 0 too, whatever the high bytes") << int(0xFF000000) << qRgb(0xEF, 0xEF, 0xEF);
    QTest::newRow("index 13 is the highlight") << int(0x8000000D) << qRgb(0x30, 0x8C, 0xC6);
    QTest::newRow("index 17 is disabled text") << int(0x80000011) << qRgb(0xBE, 0xBE, 0xBE);
    QTest::newRow("index 25 has no colour") << int(0x80000019) << qRgb(0, 0, 0);
    QTest::newRow("index 30, the last") << int(0xABCDEF1E) << qRgb(0xEF, 0xEF, 0xEF);
    QTest::newRow("index 31, past the table") << int(0x8000001F) << qRgb(0, 0, 0);
}

void MainWindowTest::screenColors()
{
    QFETCH(int, color);
    QFETCH(QRgb, expected);
    QCOMPARE(screenColor(color) | 0xFF000000u, expected);
}

void MainWindowTest::renderShowsTheEngineColours()
{
    struct Case {
        int mode;
        bool detailed;
    } cases[] = {{0, false}, {1, true}, {2, false}};
    for (const Case &c : cases) {
        MainWindow form;
        form.show();
        (QRadioButton *[]){form.mandelbrotButton, form.juliaButton, form.exponentialButton}[c.mode]->setChecked(true);
        form.detailSwitch->setChecked(c.detailed);
        form.keepSwitch->setChecked(true);
        form.viewParameters().colorNumber = 299;  // wraps into system colours too
        form.drawButton->click();

        FakeTarget reference;
        runRender(form.viewParameters(),
                  {RenderMode(c.mode), c.detailed}, reference);
        int mismatches = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const QRgb want = screenColor(reference.picture[y][x]) | 0xFF000000u;
                mismatches += form.paintBox->pixels().pixel(x, y) != want;
                mismatches += (form.keptImage->picture().pixel(x, y) | 0xFF000000u) != want;
            }
        QCOMPARE(mismatches, 0);
        QCOMPARE(shownPixel(form, 100, 100),
                 screenColor(reference.picture[100][100]) | 0xFF000000u);
        QCOMPARE(form.progressBar->maximum(), c.detailed ? 200 : 100);
        QCOMPARE(form.progressBar->value(), form.progressBar->maximum());
        QVERIFY(form.drawButton->isEnabled());
        QVERIFY(form.saveButton->isEnabled());
    }
}

void MainWindowTest::drawIsDisabledDuringARender()
{
    MainWindow form;
    form.show();
    QList<bool> drawEnabled;
    connect(form.progressBar, &QProgressBar::valueChanged, &form,
            [&] { drawEnabled << form.drawButton->isEnabled(); });
    form.drawButton->click();
    // Steps 1 ... 100, one per column; the reset to 0 and the last column's
    // 101 (shown as a full bar) change nothing.
    QCOMPARE(drawEnabled.size(), 100);
    QVERIFY(!drawEnabled.contains(true));
    QVERIFY(form.drawButton->isEnabled());
}

void MainWindowTest::pictureSurvivesHidingTheKeptImage()
{
    // A render with the keep switch off hides keptImage; the picture it drew
    // must stay on screen after the window repaints.
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.drawButton->click();
    QVERIFY(!form.keptImage->isVisible());
    form.repaint();
    QCoreApplication::processEvents();
    // The centre never escapes: 101 * 61501 = 0x5EC811.
    QCOMPARE(shownPixel(form, 100, 100), qRgb(0x11, 0xC8, 0x5E));
    QCOMPARE(shownPixel(form, 0, 0), form.paintBox->pixels().pixel(0, 0));
}

void MainWindowTest::typedTextIsNeverRead()
{
    // The edit boxes only show values: a number typed into xBox does not
    // move the view the next render draws.
    MainWindow form;
    form.xBox->setText(QStringLiteral("5"));
    form.limitBox->setText(QStringLiteral("3"));
    form.drawButton->click();
    QCOMPARE(form.viewParameters().x, -0.5);
    QCOMPARE(form.viewParameters().iterationLimit, 100);
    QCOMPARE(form.paintBox->pixels().pixel(100, 100), qRgb(0x11, 0xC8, 0x5E));  // k = 101
}

void MainWindowTest::keysDuringARenderWaitForIt()
{
    // A P typed mid-render (the focus went with the disabled Draw, so the
    // plain key acts) starts the next render only once the first has ended.
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QList<int> positions;
    connect(form.progressBar, &QProgressBar::valueChanged, &form, [&](int value) {
        positions << value;
        if (positions.size() == 50) {
            QCoreApplication::postEvent(form.windowHandle(),
                new QKeyEvent(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p")));
            QCoreApplication::postEvent(form.windowHandle(),
                new QKeyEvent(QEvent::KeyRelease, Qt::Key_P, Qt::NoModifier, QStringLiteral("p")));
        }
    });
    form.drawButton->click();
    QCOMPARE(positions.size(), 100);  // the first render ran undisturbed
    QCOMPARE(QApplication::focusWidget(), &form);  // the window itself, no control
    QTRY_COMPARE(positions.size(), 201);  // 0 again, then 1 ... 100
    for (int n = 0; n < 100; ++n) {
        QCOMPARE(positions[n], n + 1);
        QCOMPARE(positions[101 + n], n + 1);
    }
    QCOMPARE(positions[100], 0);
    QVERIFY(form.drawButton->isEnabled());
}

void MainWindowTest::closeDuringARenderWaitsForIt()
{
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool visibleAtTheEnd = false;
    connect(form.progressBar, &QProgressBar::valueChanged, &form, [&](int value) {
        if (value == 10)
            QCoreApplication::postEvent(form.windowHandle(), new QCloseEvent);
        if (value == 100)
            visibleAtTheEnd = form.isVisible();
    });
    form.drawButton->click();
    QVERIFY(visibleAtTheEnd);
    QCOMPARE(form.progressBar->value(), 100);
    QTRY_VERIFY(!form.isVisible());
}

void MainWindowTest::renderErrorShowsOneBoxAndEnablesDraw()
{
    MainWindow form;
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    for (int n = 0; n < 511; ++n)
        form.zoomOutButton->click();
    form.keepSwitch->setChecked(true);
    form.drawButton->click();
    QCOMPARE(reported, QStringList{QString::fromUtf8("浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ")});
    QVERIFY(form.drawButton->isEnabled());
    QVERIFY(!form.saveButton->isEnabled());  // left as it was

    reported.clear();
    form.resetViewButton->click();  // back to a view that renders
    form.drawButton->click();
    QVERIFY(reported.isEmpty());
    QVERIFY(form.saveButton->isEnabled());
}

void MainWindowTest::errorBoxLooksRight()
{
    MainWindow form;
    form.show();
    form.exponentialButton->setChecked(true);
    form.viewParameters().y = 1e19;  // the exponential map's truncation fails at once
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton *> buttons;
    int boxes = 0;
    QTimer::singleShot(0, &form, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        ++boxes;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->buttons();
        QCOMPARE(box->standardButton(buttons.value(0)), QMessageBox::Ok);
        box->accept();
    });
    form.drawButton->click();
    QCOMPARE(boxes, 1);
    QCOMPARE(title, QStringLiteral("Dedarezava by Dirararev"));
    QCOMPARE(text, QString::fromUtf8("無効な浮動小数点操作."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons.size(), 1);
    QVERIFY(form.drawButton->isEnabled());
}

void MainWindowTest::saveButtonState()
{
    MainWindow form;
    QVERIFY(!form.saveButton->isEnabled());
    form.keepSwitch->click();                   // checking does not enable Save
    QVERIFY(!form.saveButton->isEnabled());
    form.drawButton->click();                     // a render with the switch on does
    QVERIFY(form.saveButton->isEnabled());
    form.keepSwitch->click();                   // unchecking disables it
    QVERIFY(!form.saveButton->isEnabled());
    form.keepSwitch->click();                   // checking again leaves it disabled
    QVERIFY(!form.saveButton->isEnabled());
    form.exponentialButton->setChecked(true);       // any mode's render enables it again
    form.drawButton->click();
    QVERIFY(form.saveButton->isEnabled());
    form.keepSwitch->click();
    form.juliaButton->setChecked(true);       // a render with the switch off does not
    form.drawButton->click();
    QVERIFY(!form.saveButton->isEnabled());
}

void MainWindowTest::saveWritesAndRemembersTheName()
{
    QTemporaryDir dir;
    MainWindow form;
    QStringList offered;
    std::optional<QString> answer;
    form.askSaveFileName = [&](const QString &name) {
        offered << name;
        return answer;
    };
    form.keepSwitch->click();
    form.drawButton->click();
    const ViewParameters before = form.viewParameters();
    const QImage kept = form.keptImage->picture();

    answer = dir.filePath(QStringLiteral("one.bmp"));
    form.saveButton->click();
    answer = std::nullopt;  // Cancel: nothing written, the name stays
    form.saveButton->click();
    answer = dir.filePath(QStringLiteral("two"));
    form.saveButton->click();
    form.saveButton->click();  // same name again: replaced without a question

    QCOMPARE(offered, (QStringList{"fractal.bmp", dir.filePath("one.bmp"),
                                   dir.filePath("one.bmp"), dir.filePath("two")}));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"one.bmp", "two"}));
    QImage written(dir.filePath(QStringLiteral("one.bmp")));
    QCOMPARE(written.convertToFormat(kept.format()), kept);
    QCOMPARE(QFileInfo(dir.filePath("two")).size(), 120054);
    QVERIFY(form.saveButton->isEnabled());
    QCOMPARE(form.keptImage->picture(), kept);
    QCOMPARE(form.viewParameters().x, before.x);
    QCOMPARE(form.viewParameters().w, before.w);
}

void MainWindowTest::saveDialogIsMadeOnFirstUse()
{
    MainWindow form;
    QCOMPARE(form.findChild<QFileDialog *>(), nullptr);
    QFileDialog *dialog = form.saveDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("saveDialog"));
    QCOMPARE(form.saveDialog(), dialog);
    QCOMPARE(form.findChildren<QFileDialog *>().size(), 1);
}

void MainWindowTest::saveDialogKeepsATypedNameAsIs()
{
    // The real dialog: the first time it offers fractal.bmp; a name typed
    // without an extension is saved as typed.
    QTemporaryDir dir;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    MainWindow form;
    form.show();
    form.keepSwitch->click();
    form.drawButton->click();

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
    form.saveButton->click();
    QDir::setCurrent(oldCurrent);

    QCOMPARE(offered, QStringLiteral("fractal.bmp"));
    QCOMPARE(filter, QString::fromUtf8("ビットマップ (*.bmp)"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"test"});
    QCOMPARE(QFileInfo(dir.filePath("test")).size(), 120054);
}

void MainWindowTest::saveDialogReportsANameTooLong()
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
    form.keepSwitch->click();
    form.drawButton->click();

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
    form.saveButton->click();
    QDir::setCurrent(oldCurrent);

    QVERIFY(saveEnabled);
    QCOMPARE(reported, QStringList{QString::fromUtf8("ﾌｧｲﾙ %1 を作成できません")
                                       .arg(QDir(dir.path()).filePath(name))});
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void MainWindowTest::saveDialogEntersAFolderPickedFromItsList()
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
    form.keepSwitch->click();
    form.drawButton->click();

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
        QTRY_VERIFY(list->isVisible());
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!dialog->directory().absolutePath().endsWith(QFileInfo(dir.path()).fileName()));
        entered = dialog->directory().absolutePath();
        fieldAfterEntering = edit->text();
        QTest::keyClicks(edit, QStringLiteral("new.bmp"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    form.saveButton->click();

    QCOMPARE(entered, QDir(dir.path()).filePath(QStringLiteral("dir.bmp")));
    QCOMPARE(fieldAfterEntering, QString());
    QCOMPARE(reported, QStringList());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"dir.bmp"});
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("dir.bmp/new.bmp"))).size(), 120054);
}

void MainWindowTest::saveDialogPatternLastsOneOpening()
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
    form.keepSwitch->click();
    form.drawButton->click();

    // The list is filled and filtered a moment after it is asked to.
    const auto open = [&](const QString &typed, const QStringList &expected) {
        QTimer::singleShot(0, &form, [&, typed] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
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
            QTRY_COMPARE(shown(), expected);
        });
        form.saveButton->click();
    };
    open(QStringLiteral("*.png"), {"b.png"});
    if (QTest::currentTestFailed())
        return;
    open(QString(), {"a.bmp"});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a.bmp", "b.png"}));
}

void MainWindowTest::saveErrorsAreReported()
{
    QTemporaryDir dir;
    MainWindow form;
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/x.bmp"));
    form.askSaveFileName = [&](const QString &) { return std::optional<QString>(missing); };
    form.keepSwitch->click();
    form.drawButton->click();
    form.saveButton->click();
    QCOMPARE(reported, QStringList{QString::fromUtf8("ﾌｧｲﾙ %1 を作成できません").arg(missing)});
    QVERIFY(form.saveButton->isEnabled());
}

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
