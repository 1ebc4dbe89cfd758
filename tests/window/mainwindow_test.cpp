// The main window against its description, its commands and the edit boxes
// they write, its keys, the render on screen, the error box and Save.
#include "faketarget.h"
#include "interfacelook.h"
#include "keptimage.h"
#include "mainwindow.h"
#include "paceddisplay.h"
#include "paintbox.h"
#include "render.h"
#include "screencolor.h"
#include "windowbuilder.h"
#include "windowcontrols.h"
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
#include <QWindow>

#include <chrono>
#include <cmath>
#include <optional>

namespace {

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

const char *className(ControlClass kind)
{
    switch (kind) {
    case ControlClass::Image: return "KeptImage";
    case ControlClass::PaintBox: return "PaintBox";
    case ControlClass::ProgressBar: return "QProgressBar";
    case ControlClass::Panel: return "QFrame";
    case ControlClass::Label: return "QLabel";
    case ControlClass::Edit: return "QLineEdit";
    case ControlClass::Button: return "QPushButton";
    case ControlClass::CheckBox: return "QCheckBox";
    case ControlClass::RadioButton: return "QRadioButton";
    case ControlClass::Bevel: return "QFrame";
    }
    return "";
}

// The window against its description: its name, caption, fixed size and
// place, every control's class, parent, place and text, and nothing beyond
// them. Failures name the control by its role and its designer's name.
void compareWithDescription(QWidget &window)
{
    QCOMPARE(window.objectName(), QStringLiteral("mainWindow"));
    QCOMPARE(window.windowTitle(), QString::fromUtf8(kMainWindowCaption));
    const QSize size(kMainWindowWidth, kMainWindowHeight);
    QCOMPARE(window.size(), size);
    QCOMPARE(window.minimumSize(), size);
    QCOMPARE(window.maximumSize(), size);
    QCOMPARE(window.pos(), QPoint(kMainWindowLeft, kMainWindowTop));

    QSet<QString> seen;
    for (const ControlSpec &row : mainWindowControls()) {
        const QString name = QString::fromUtf8(row.name);
        const QByteArray what = QByteArray(row.name) + " (" + row.designerName + ")";
        auto *w = window.findChild<QWidget *>(name);
        QVERIFY2(w, what);
        seen.insert(name);
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()),
                 QString::fromLatin1(className(row.kind)));
        QCOMPARE(w->parentWidget()->objectName(), QString::fromUtf8(row.parent));
        const QRect place(row.left, row.top, row.width, row.height);
        if (qobject_cast<QLabel *>(w)) {
            // A label grows to its caption should the font need it.
            QCOMPARE(w->pos(), place.topLeft());
            QVERIFY2(w->width() >= place.width() && w->width() <= place.width() + 4, what);
            QVERIFY2(w->height() >= place.height() && w->height() <= place.height() + 2, what);
        } else {
            QCOMPARE(w->geometry(), place);
        }
        if (row.text)
            QCOMPARE(textOf(w), QString::fromUtf8(row.text));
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
    void descriptionHoldsTogether();
    void captionsFitInTheInterfaceFont();

    void commands_data();
    void commands();
    void zoomInTexts();
    void editBoxesShowTheirStart();
    void zoomingReachesZeroAndStays();
    void overflowKeepsTheValue_data();
    void overflowKeepsTheValue();
    void newColorShowsTheSecondsNumber();
    void decimalSeparatorFollowsTheLocale();

    void keysOnTheWindow_data();
    void keysOnTheWindow();
    void tabCyclesThroughTheWindow();

    void formHasTheWindowColour();
    void renderShowsTheEngineColours();
    void drawIsDisabledDuringARender();
    void pictureSurvivesHidingTheKeptImage();
    void typedTextIsNeverRead();
    void boxesTellTheValueInUse_data();
    void boxesTellTheValueInUse();
    void keysDuringARenderWaitForIt_data();
    void keysDuringARenderWaitForIt();
    void closeDuringARenderWaitsForIt();
    void renderErrorShowsOneBoxAndEnablesDraw();
    void errorBoxLooksRight();

    void saveButtonState();
    void saveWritesAndRemembersTheName();
    void saveErrorsAreReported_data();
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
    QVERIFY(!control<QPushButton>(form, "saveButton")->isEnabled());
    QVERIFY(control<QRadioButton>(form, "mandelbrotButton")->isChecked());
    QVERIFY(!control<QRadioButton>(form, "juliaButton")->isChecked() && !control<QRadioButton>(form, "exponentialButton")->isChecked());
    QVERIFY(!control<QCheckBox>(form, "detailSwitch")->isChecked() && !control<QCheckBox>(form, "keepSwitch")->isChecked());
    QCOMPARE(control<QProgressBar>(form, "progressBar")->minimum(), 0);
    QCOMPARE(control<QProgressBar>(form, "progressBar")->maximum(), 100);
    QCOMPARE(control<QProgressBar>(form, "progressBar")->value(), 0);
    QVERIFY(control<KeptImage>(form, "keptImage")->isVisibleTo(&form));
    QVERIFY(!control<KeptImage>(form, "keptImage")->hasPicture());
    // keptImage lies below the paint box.
    const QObjectList order = form.children();
    QVERIFY(order.indexOf(control<KeptImage>(form, "keptImage")) < order.indexOf(control<PaintBox>(form, "paintBox")));
    // Only limitBox of the edit boxes takes the focus by Tab.
    for (QLineEdit *e : {control<QLineEdit>(form, "xBox"), control<QLineEdit>(form, "yBox"), control<QLineEdit>(form, "widthBox"), control<QLineEdit>(form, "colorBox")})
        QCOMPARE(e->focusPolicy(), Qt::ClickFocus);
    QVERIFY(control<QLineEdit>(form, "limitBox")->focusPolicy() & Qt::TabFocus);
    QCOMPARE(control<QProgressBar>(form, "progressBar")->focusPolicy(), Qt::NoFocus);
    for (QPushButton *b : form.findChildren<QPushButton *>()) {
        if (b->window() != &form)
            continue;  // the save dialog's own
        QVERIFY(!b->autoDefault());
        QVERIFY(!b->isDefault());
    }

    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), control<QPushButton>(form, "drawButton"));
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

// What the rest of the program takes from the description: controls found
// by their names, each inside its parent, the two pictures as large as a
// render's picture and on top of each other, edit boxes that start with the
// view the program starts with, and one button for each accelerator.
void MainWindowTest::descriptionHoldsTogether()
{
    QSet<QString> names, designerNames;
    QHash<QString, QRect> panels{{QStringLiteral("mainWindow"),
                                  QRect(0, 0, kMainWindowWidth, kMainWindowHeight)}};
    QHash<QString, QRect> places;
    QHash<QString, const char *> texts;
    QHash<QChar, QString> accelerators;
    for (const ControlSpec &row : mainWindowControls()) {
        const QString name = QString::fromUtf8(row.name);
        QVERIFY2(!names.contains(name), row.name);
        QVERIFY2(!designerNames.contains(QString::fromUtf8(row.designerName)), row.designerName);
        names.insert(name);
        designerNames.insert(QString::fromUtf8(row.designerName));
        // A parent is listed before its controls.
        const QString parent = QString::fromUtf8(row.parent);
        QVERIFY2(panels.contains(parent), row.name);
        const QRect place(row.left, row.top, row.width, row.height);
        QVERIFY2(QRect(QPoint(0, 0), panels.value(parent).size()).contains(place), row.name);
        if (row.kind == ControlClass::Panel)
            panels.insert(name, place);
        places.insert(name, place);
        texts.insert(name, row.text);
        const QString caption = QString::fromUtf8(row.text ? row.text : "");
        if (row.kind == ControlClass::Button) {
            const qsizetype amp = caption.indexOf(QLatin1Char('&'));
            QVERIFY2(amp >= 0 && amp + 1 < caption.size(), row.name);
            const QChar key = caption.at(amp + 1).toUpper();
            QVERIFY2(!accelerators.contains(key), row.name);
            accelerators.insert(key, name);
        }
    }
    // Every mode has a radio button of its own, with a caption.
    QSet<QString> modeButtons;
    QHash<QString, ControlClass> kinds;
    for (const ControlSpec &row : mainWindowControls())
        kinds.insert(QString::fromUtf8(row.name), row.kind);
    for (RenderMode mode : kRenderModes) {
        const QString button = QString::fromUtf8(modeButtonName(mode));
        QVERIFY2(kinds.value(button, ControlClass::Bevel) == ControlClass::RadioButton,
                 modeDescriptor(mode).name);
        QVERIFY2(!modeButtons.contains(button), modeDescriptor(mode).name);
        modeButtons.insert(button);
        QVERIFY2(modeCaption(mode) && QByteArray(texts.value(button)) == modeCaption(mode),
                 modeDescriptor(mode).name);
    }
    const RenderSwitches switches;
    QCOMPARE(places.value(QStringLiteral("keptImage")).size(),
             QSize(switches.width, switches.height));
    QCOMPARE(places.value(QStringLiteral("paintBox")), places.value(QStringLiteral("keptImage")));

    const ViewParameters start;
    const auto number = [&](const char *box) {
        return QString::fromUtf8(texts.value(QString::fromLatin1(box))).toDouble();
    };
    QCOMPARE(number("xBox"), start.x);
    QCOMPARE(number("yBox"), start.y);
    QCOMPARE(number("widthBox"), start.w);
    QCOMPARE(number("colorBox"), double(start.colorNumber));
    QCOMPARE(number("limitBox"), double(start.iterationLimit));
    // The keypad's layout: 4 6 8 2 pan, - + zoom, 9 3 the limit.
    const QHash<QChar, QString> keys = {
        {u'4', "panLeftButton"}, {u'6', "panRightButton"}, {u'8', "panUpButton"},
        {u'2', "panDownButton"}, {u'-', "zoomOutButton"},  {u'+', "zoomInButton"},
        {u'9', "raiseLimitButton"}, {u'3', "lowerLimitButton"}, {u'D', "resetViewButton"},
        {u'P', "drawButton"}, {u'C', "newColorButton"},   {u'S', "saveButton"}};
    QCOMPARE(accelerators, keys);
}

void MainWindowTest::captionsFitInTheInterfaceFont()
{
    MainWindow form;
    const QFontInfo info(control<QPushButton>(form, "drawButton")->font());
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

// Which edit boxes each command rewrites, and with what text; the
// arithmetic itself is the view commands' own. Every row lists all five
// boxes: one a command leaves keeps its text from the start ("0.0" for y,
// which a rewrite would show as "0").
void MainWindowTest::commands_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<Start>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("boxes");  // xBox, yBox, widthBox, colorBox, limitBox

    const Start initial{-0.5, 0.0, 1.8, 100};
    QTest::newRow("left: -0.5 - 1.8") << 0 << initial << "panLeftButton"
                                      << QStringList{"-2.3", "0.0", "1.8", "1", "100"};
    QTest::newRow("right: -0.5 + 1.8") << 0 << initial << "panRightButton"
                                       << QStringList{"1.3", "0.0", "1.8", "1", "100"};
    QTest::newRow("up: 0 + 1.8 / 2") << 0 << initial << "panUpButton"
                                     << QStringList{"-0.5", "0.9", "1.8", "1", "100"};
    QTest::newRow("down") << 0 << initial << "panDownButton"
                          << QStringList{"-0.5", "-0.9", "1.8", "1", "100"};
    QTest::newRow("zoom out") << 0 << initial << "zoomOutButton"
                              << QStringList{"-0.5", "0.0", "3.6", "1", "100"};
    QTest::newRow("zoom in") << 0 << initial << "zoomInButton"
                             << QStringList{"-0.5", "0.0", "0.9", "1", "100"};
    QTest::newRow("more iterations") << 0 << initial << "raiseLimitButton"
                                     << QStringList{"-0.5", "0.0", "1.8", "1", "120"};
    QTest::newRow("fewer iterations") << 0 << initial << "lowerLimitButton"
                                      << QStringList{"-0.5", "0.0", "1.8", "1", "80"};
    // The box is written also when the limit stays.
    QTest::newRow("20 stays 20 and is written") << 0 << Start{-0.5, 0.0, 1.8, 20}
                                                << "lowerLimitButton"
                                                << QStringList{"-0.5", "0.0", "1.8", "1", "20"};
    // Defaults write x, y, w and the limit, in that order; a zero y reads "0".
    QTest::newRow("defaults, Mandelbrot") << 0 << Start{3, 4, 5, 260} << "resetViewButton"
                                          << QStringList{"-0.5", "0", "1.8", "1", "100"};
    QTest::newRow("defaults, Julia") << 1 << initial << "resetViewButton"
                                     << QStringList{"-0.745", "0.113", "1.5", "1", "100"};
    QTest::newRow("defaults, exponential map") << 2 << initial << "resetViewButton"
                                               << QStringList{"0", "0", "1", "1", "100"};
    // In the Julia mode the pans move the constant the same way.
    QTest::newRow("left in the Julia mode") << 1 << initial << "panLeftButton"
                                            << QStringList{"-2.3", "0.0", "1.8", "1", "100"};
}

void MainWindowTest::commands()
{
    QFETCH(int, mode);
    QFETCH(Start, start);
    QFETCH(QString, button);
    QFETCH(QStringList, boxes);
    MainWindow form;
    (QRadioButton *[]){control<QRadioButton>(form, "mandelbrotButton"), control<QRadioButton>(form, "juliaButton"), control<QRadioButton>(form, "exponentialButton")}[mode]->setChecked(true);
    ViewParameters &p = form.viewParameters();
    p.x = start.x;
    p.y = start.y;
    p.w = start.w;
    p.iterationLimit = start.limit;

    form.findChild<QPushButton *>(button)->click();

    QCOMPARE((QStringList{control<QLineEdit>(form, "xBox")->text(), control<QLineEdit>(form, "yBox")->text(), control<QLineEdit>(form, "widthBox")->text(),
                          control<QLineEdit>(form, "colorBox")->text(), control<QLineEdit>(form, "limitBox")->text()}),
             boxes);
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
        control<QPushButton>(form, "zoomInButton")->click();
        QCOMPARE(control<QLineEdit>(form, "widthBox")->text(), expected[n]);
    }
}

void MainWindowTest::editBoxesShowTheirStart()
{
    // Each command with the edit boxes it writes.
    MainWindow form;
    const QList<std::pair<QPushButton *, QList<QLineEdit *>>> writes = {
        {control<QPushButton>(form, "panLeftButton"), {control<QLineEdit>(form, "xBox")}},   {control<QPushButton>(form, "panRightButton"), {control<QLineEdit>(form, "xBox")}},
        {control<QPushButton>(form, "panUpButton"), {control<QLineEdit>(form, "yBox")}},   {control<QPushButton>(form, "panDownButton"), {control<QLineEdit>(form, "yBox")}},
        {control<QPushButton>(form, "zoomOutButton"), {control<QLineEdit>(form, "widthBox")}},   {control<QPushButton>(form, "zoomInButton"), {control<QLineEdit>(form, "widthBox")}},
        {control<QPushButton>(form, "resetViewButton"), {control<QLineEdit>(form, "xBox"), control<QLineEdit>(form, "yBox"), control<QLineEdit>(form, "widthBox"), control<QLineEdit>(form, "limitBox")}},
        {control<QPushButton>(form, "newColorButton"), {control<QLineEdit>(form, "colorBox")}},   {control<QPushButton>(form, "raiseLimitButton"), {control<QLineEdit>(form, "limitBox")}},
        {control<QPushButton>(form, "lowerLimitButton"), {control<QLineEdit>(form, "limitBox")}},
    };
    const QList<QLineEdit *> edits = {control<QLineEdit>(form, "xBox"), control<QLineEdit>(form, "yBox"), control<QLineEdit>(form, "widthBox"), control<QLineEdit>(form, "colorBox"), control<QLineEdit>(form, "limitBox")};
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
    control<QPushButton>(form, "resetViewButton")->click();
    for (int n = 0; n < 16; ++n)
        control<QPushButton>(form, "zoomInButton")->click();
    control<QPushButton>(form, "panLeftButton")->click();
    QCOMPARE(control<QLineEdit>(form, "xBox")->text(), QStringLiteral("-0.500027465820313"));
    QVERIFY(control<QLineEdit>(form, "xBox")->fontMetrics().horizontalAdvance(control<QLineEdit>(form, "xBox")->text())
            > control<QLineEdit>(form, "xBox")->width() - 8);
    QCOMPARE(control<QLineEdit>(form, "xBox")->cursorPosition(), 0);
    // Four more zoom-ins: 1.8 / 2^20 = 1.71661376953125E-6.
    for (int n = 0; n < 4; ++n)
        control<QPushButton>(form, "zoomInButton")->click();
    QCOMPARE(control<QLineEdit>(form, "widthBox")->text(), QStringLiteral("1.71661376953125E-6"));
    QCOMPARE(control<QLineEdit>(form, "widthBox")->cursorPosition(), 0);
}

void MainWindowTest::zoomingReachesZeroAndStays()
{
    // From the smallest denormal, 2^-1074, a zoom-in reaches 0 with no
    // error, and a zoom-out keeps it there; the box shows 0 each time.
    MainWindow form;
    int reported = 0;
    form.reportError = [&](const QString &) { ++reported; };
    form.viewParameters().w = 0x1p-1074;
    control<QPushButton>(form, "zoomInButton")->click();
    QCOMPARE(control<QLineEdit>(form, "widthBox")->text(), QStringLiteral("0"));
    control<QLineEdit>(form, "widthBox")->setText(QStringLiteral("before"));
    control<QPushButton>(form, "zoomOutButton")->click();
    QCOMPARE(control<QLineEdit>(form, "widthBox")->text(), QStringLiteral("0"));
    QCOMPARE(reported, 0);
}

void MainWindowTest::overflowKeepsTheValue_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    // 1.8 x 2^1023 ~ 1.6E308 is as far as 1.8 doubles; once more overflows.
    const double widest = 1.8 * 0x1p1023;
    QTest::newRow("1024th zoom-out") << widest << -0.5 << "zoomOutButton" << "widthBox";
    QTest::newRow("pan right past the range") << widest << 1e308 << "panRightButton" << "xBox";
    QTest::newRow("pan left past the range") << widest << -1e308 << "panLeftButton" << "xBox";
}

// The error goes to the error box, and the box keeps its text.
void MainWindowTest::overflowKeepsTheValue()
{
    QFETCH(double, w);
    QFETCH(double, x);
    QFETCH(QString, button);
    QFETCH(QString, box);
    MainWindow form;
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    form.viewParameters().w = w;
    form.viewParameters().x = x;
    auto *edit = form.findChild<QLineEdit *>(box);
    edit->setText(QStringLiteral("before"));

    form.findChild<QPushButton *>(button)->click();

    QCOMPARE(reported, QStringList{QString::fromUtf8("浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ")});
    QCOMPARE(form.viewParameters().x, x);
    QCOMPARE(form.viewParameters().w, w);
    QCOMPARE(edit->text(), QStringLiteral("before"));
}

void MainWindowTest::newColorShowsTheSecondsNumber()
{
    // The window's clock seeds the draw: the second 5489 gives 106, as the
    // view commands' table works out, and the same second the same number.
    MainWindow form;
    form.currentTimeSeconds = [] { return std::int64_t(5489); };
    control<QPushButton>(form, "newColorButton")->click();
    QCOMPARE(control<QLineEdit>(form, "colorBox")->text(), QStringLiteral("106"));
    QCOMPARE(form.viewParameters().colorNumber, 106);
    control<QLineEdit>(form, "colorBox")->setText(QStringLiteral("before"));
    control<QPushButton>(form, "newColorButton")->click();
    QCOMPARE(control<QLineEdit>(form, "colorBox")->text(), QStringLiteral("106"));
}

void MainWindowTest::decimalSeparatorFollowsTheLocale()
{
    // A locale change is announced to the window; the separator is re-read
    // from the system, which here is the C locale's ".".
    MainWindow form;
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(&form, &change);
    control<QPushButton>(form, "panLeftButton")->click();
    QCOMPARE(control<QLineEdit>(form, "xBox")->text(), QStringLiteral("-2.3"));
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
    QCOMPARE(control<QLineEdit>(form, "xBox")->text(), edit1);
    QTest::qWait(200);
    QCOMPARE(clicks, expected);
    QVERIFY(form.isVisible());
}

void MainWindowTest::tabCyclesThroughTheWindow()
{
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    control<QRadioButton>(form, "juliaButton")->setChecked(true);  // the group's stop is the checked one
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
    QCOMPARE(QApplication::focusWidget(), control<QPushButton>(form, "resetViewButton"));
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
    const QRgb face = control<QFrame>(form, "viewPanel")->palette().color(QPalette::Button).rgb();
    QVERIFY(face != white);
    QCOMPARE(shot.pixel(4, 224 + 45) | 0xFF000000u, face);
    QCOMPARE(shot.pixel(344 + 4, 100) | 0xFF000000u, face);   // settingsPanel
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
        (QRadioButton *[]){control<QRadioButton>(form, "mandelbrotButton"), control<QRadioButton>(form, "juliaButton"), control<QRadioButton>(form, "exponentialButton")}[c.mode]->setChecked(true);
        control<QCheckBox>(form, "detailSwitch")->setChecked(c.detailed);
        control<QCheckBox>(form, "keepSwitch")->setChecked(true);
        form.viewParameters().colorNumber = 299;  // wraps into system colours too
        control<QPushButton>(form, "drawButton")->click();

        FakeTarget reference;
        runRender(form.viewParameters(),
                  {RenderMode(c.mode), c.detailed}, reference);
        int mismatches = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const QRgb want = screenColor(reference.picture[y][x]) | 0xFF000000u;
                mismatches += control<PaintBox>(form, "paintBox")->pixels().pixel(x, y) != want;
                mismatches += (control<KeptImage>(form, "keptImage")->picture().pixel(x, y) | 0xFF000000u) != want;
            }
        QCOMPARE(mismatches, 0);
        QCOMPARE(shownPixel(form, 100, 100),
                 screenColor(reference.picture[100][100]) | 0xFF000000u);
        QCOMPARE(control<QProgressBar>(form, "progressBar")->maximum(), c.detailed ? 200 : 100);
        QCOMPARE(control<QProgressBar>(form, "progressBar")->value(), control<QProgressBar>(form, "progressBar")->maximum());
        QVERIFY(control<QPushButton>(form, "drawButton")->isEnabled());
        QVERIFY(control<QPushButton>(form, "saveButton")->isEnabled());
    }
}

void MainWindowTest::drawIsDisabledDuringARender()
{
    MainWindow form;
    form.show();
    QList<bool> drawEnabled;
    connect(control<QProgressBar>(form, "progressBar"), &QProgressBar::valueChanged, &form,
            [&] { drawEnabled << control<QPushButton>(form, "drawButton")->isEnabled(); });
    control<QPushButton>(form, "drawButton")->click();
    // Steps 1 ... 100, one per column; the reset to 0 and the last column's
    // 101 (shown as a full bar) change nothing.
    QCOMPARE(drawEnabled.size(), 100);
    QVERIFY(!drawEnabled.contains(true));
    QVERIFY(control<QPushButton>(form, "drawButton")->isEnabled());
}

void MainWindowTest::pictureSurvivesHidingTheKeptImage()
{
    // A render with the keep switch off hides keptImage; the picture it drew
    // must stay on screen after the window repaints.
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    control<QPushButton>(form, "drawButton")->click();
    QVERIFY(!control<KeptImage>(form, "keptImage")->isVisible());
    form.repaint();
    QCoreApplication::processEvents();
    // The centre never escapes: 101 * 61501 = 0x5EC811.
    QCOMPARE(shownPixel(form, 100, 100), qRgb(0x11, 0xC8, 0x5E));
    QCOMPARE(shownPixel(form, 0, 0), control<PaintBox>(form, "paintBox")->pixels().pixel(0, 0));
}

void MainWindowTest::typedTextIsNeverRead()
{
    // The edit boxes only show values: a number typed into xBox does not
    // move the view the next render draws.
    MainWindow form;
    control<QLineEdit>(form, "xBox")->setText(QStringLiteral("5"));
    control<QLineEdit>(form, "limitBox")->setText(QStringLiteral("3"));
    control<QPushButton>(form, "drawButton")->click();
    QCOMPARE(form.viewParameters().x, -0.5);
    QCOMPARE(form.viewParameters().iterationLimit, 100);
    QCOMPARE(control<PaintBox>(form, "paintBox")->pixels().pixel(100, 100), qRgb(0x11, 0xC8, 0x5E));  // k = 101
}

void MainWindowTest::boxesTellTheValueInUse_data()
{
    // Buttons clicked, then the values x, y, w, limit and colour number in
    // the edit boxes' own number text.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("values");
    // y is 0.0 in its box at start-up, the window's own text; the value is 0.
    QTest::newRow("start-up") << QStringList{}
                              << QStringList{"-0.5", "0", "1.8", "100", "1"};
    // x + w and y + w/2.
    QTest::newRow("pan right and up") << QStringList{"panRightButton", "panUpButton"}
                                      << QStringList{"1.3", "0.9", "1.8", "100", "1"};
    // 100 - 20 four times, then held at the floor of 20.
    QTest::newRow("limit at its floor") << QStringList(5, "lowerLimitButton")
                                        << QStringList{"-0.5", "0", "1.8", "20", "1"};
    // 1.8 * 2^530 = 6.32659752357637E159: more than the box's width shows,
    // which cuts the exponent.
    QTest::newRow("w after 530 zoom-outs")
        << QStringList(530, "zoomOutButton")
        << QStringList{"-0.5", "0", "6.32659752357637E159", "100", "1"};
}

// Each edit box's tooltip, and what a screen reader reads as its
// description, is the value the next render uses, whatever was typed into
// the box since; the box itself still shows what was typed.
void MainWindowTest::boxesTellTheValueInUse()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, values);
    MainWindow form;
    for (const QString &button : clicks)
        form.findChild<QPushButton *>(button)->click();
    const QList<QLineEdit *> boxes{control<QLineEdit>(form, "xBox"), control<QLineEdit>(form, "yBox"), control<QLineEdit>(form, "widthBox"), control<QLineEdit>(form, "limitBox"),
                                   control<QLineEdit>(form, "colorBox")};
    for (QLineEdit *box : boxes) {
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("0.3"));
    }
    for (qsizetype n = 0; n < boxes.size(); ++n) {
        const QString told = QString::fromUtf8("描画に使う値: ") + values[n];
        QCOMPARE(boxes[n]->toolTip(), told);
        QCOMPARE(boxes[n]->accessibleDescription(), told);
        QCOMPARE(boxes[n]->text(), QStringLiteral("0.3"));
    }
}

void MainWindowTest::keysDuringARenderWaitForIt_data()
{
    // How often the render lets the window system in: between every two
    // columns, as a loaded machine or a slow build's render does, so the
    // key arrives mid-render; or never until it ends, as a fast one does.
    QTest::addColumn<bool>("framesBetweenColumns");
    QTest::newRow("key arrives between two frames") << true;
    QTest::newRow("key arrives after the render") << false;
}

void MainWindowTest::keysDuringARenderWaitForIt()
{
    // A P typed mid-render (the focus went with the disabled Draw, so the
    // plain key acts) starts the next render only once the first has ended.
    QFETCH(bool, framesBetweenColumns);
    MainWindow form;
    std::chrono::nanoseconds now{};
    form.display().setClock([&] {
        if (framesBetweenColumns)
            now += PacedDisplay::kFrame;
        return now;
    });
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QList<int> positions;
    connect(control<QProgressBar>(form, "progressBar"), &QProgressBar::valueChanged, &form, [&](int value) {
        positions << value;
        if (positions.size() == 50) {
            QCoreApplication::postEvent(form.windowHandle(),
                new QKeyEvent(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p")));
            QCoreApplication::postEvent(form.windowHandle(),
                new QKeyEvent(QEvent::KeyRelease, Qt::Key_P, Qt::NoModifier, QStringLiteral("p")));
        }
    });
    control<QPushButton>(form, "drawButton")->click();
    QCOMPARE(positions.size(), 100);  // the first render ran undisturbed
    QCOMPARE(QApplication::focusWidget(), &form);  // the window itself, no control
    QTRY_COMPARE(positions.size(), 201);  // 0 again, then 1 ... 100
    for (int n = 0; n < 100; ++n) {
        QCOMPARE(positions[n], n + 1);
        QCOMPARE(positions[101 + n], n + 1);
    }
    QCOMPARE(positions[100], 0);
    QVERIFY(control<QPushButton>(form, "drawButton")->isEnabled());
}

void MainWindowTest::closeDuringARenderWaitsForIt()
{
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool visibleAtTheEnd = false;
    connect(control<QProgressBar>(form, "progressBar"), &QProgressBar::valueChanged, &form, [&](int value) {
        if (value == 10)
            QCoreApplication::postEvent(form.windowHandle(), new QCloseEvent);
        if (value == 100)
            visibleAtTheEnd = form.isVisible();
    });
    control<QPushButton>(form, "drawButton")->click();
    QVERIFY(visibleAtTheEnd);
    QCOMPARE(control<QProgressBar>(form, "progressBar")->value(), 100);
    QTRY_VERIFY(!form.isVisible());
}

void MainWindowTest::renderErrorShowsOneBoxAndEnablesDraw()
{
    MainWindow form;
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    for (int n = 0; n < 511; ++n)
        control<QPushButton>(form, "zoomOutButton")->click();
    control<QCheckBox>(form, "keepSwitch")->setChecked(true);
    control<QPushButton>(form, "drawButton")->click();
    QCOMPARE(reported, QStringList{QString::fromUtf8("浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ")});
    QVERIFY(control<QPushButton>(form, "drawButton")->isEnabled());
    QVERIFY(!control<QPushButton>(form, "saveButton")->isEnabled());  // left as it was

    reported.clear();
    control<QPushButton>(form, "resetViewButton")->click();  // back to a view that renders
    control<QPushButton>(form, "drawButton")->click();
    QVERIFY(reported.isEmpty());
    QVERIFY(control<QPushButton>(form, "saveButton")->isEnabled());

    // The same error with Save enabled leaves it enabled.
    for (int n = 0; n < 511; ++n)
        control<QPushButton>(form, "zoomOutButton")->click();
    control<QPushButton>(form, "drawButton")->click();
    QCOMPARE(reported, QStringList{QString::fromUtf8("浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ")});
    QVERIFY(control<QPushButton>(form, "drawButton")->isEnabled());
    QVERIFY(control<QPushButton>(form, "saveButton")->isEnabled());
}

void MainWindowTest::errorBoxLooksRight()
{
    MainWindow form;
    form.show();
    control<QRadioButton>(form, "exponentialButton")->setChecked(true);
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
        // Over its window, as its transient, with nothing to minimise or
        // maximise.
        QVERIFY(box->windowHandle());
        QCOMPARE(box->windowHandle()->transientParent(), form.windowHandle());
        const Qt::WindowFlags flags = box->windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        box->accept();
    });
    control<QPushButton>(form, "drawButton")->click();
    QCOMPARE(boxes, 1);
    QCOMPARE(title, QStringLiteral("Dedarezava by Dirararev"));
    QCOMPARE(text, QString::fromUtf8("無効な浮動小数点操作."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons.size(), 1);
    QVERIFY(control<QPushButton>(form, "drawButton")->isEnabled());
}

void MainWindowTest::saveButtonState()
{
    MainWindow form;
    QVERIFY(!control<QPushButton>(form, "saveButton")->isEnabled());
    control<QCheckBox>(form, "keepSwitch")->click();                   // checking does not enable Save
    QVERIFY(!control<QPushButton>(form, "saveButton")->isEnabled());
    control<QPushButton>(form, "drawButton")->click();                     // a render with the switch on does
    QVERIFY(control<QPushButton>(form, "saveButton")->isEnabled());
    control<QCheckBox>(form, "keepSwitch")->click();                   // unchecking disables it
    QVERIFY(!control<QPushButton>(form, "saveButton")->isEnabled());
    control<QCheckBox>(form, "keepSwitch")->click();                   // checking again leaves it disabled
    QVERIFY(!control<QPushButton>(form, "saveButton")->isEnabled());
    control<QRadioButton>(form, "exponentialButton")->setChecked(true);       // any mode's render enables it again
    control<QPushButton>(form, "drawButton")->click();
    QVERIFY(control<QPushButton>(form, "saveButton")->isEnabled());
    control<QCheckBox>(form, "keepSwitch")->click();
    control<QRadioButton>(form, "juliaButton")->setChecked(true);       // a render with the switch off does not
    control<QPushButton>(form, "drawButton")->click();
    QVERIFY(!control<QPushButton>(form, "saveButton")->isEnabled());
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
    control<QCheckBox>(form, "keepSwitch")->click();
    control<QPushButton>(form, "drawButton")->click();
    const ViewParameters before = form.viewParameters();
    const QImage kept = control<KeptImage>(form, "keptImage")->picture();

    answer = dir.filePath(QStringLiteral("one.bmp"));
    control<QPushButton>(form, "saveButton")->click();
    answer = std::nullopt;  // Cancel: nothing written, the name stays
    control<QPushButton>(form, "saveButton")->click();
    answer = dir.filePath(QStringLiteral("two"));
    control<QPushButton>(form, "saveButton")->click();
    control<QPushButton>(form, "saveButton")->click();  // same name again: replaced without a question

    QCOMPARE(offered, (QStringList{"fractal.bmp", dir.filePath("one.bmp"),
                                   dir.filePath("one.bmp"), dir.filePath("two")}));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"one.bmp", "two"}));
    QImage written(dir.filePath(QStringLiteral("one.bmp")));
    QCOMPARE(written.convertToFormat(kept.format()), kept);
    QCOMPARE(QFileInfo(dir.filePath("two")).size(), 120054);
    QVERIFY(control<QPushButton>(form, "saveButton")->isEnabled());
    QCOMPARE(control<KeptImage>(form, "keptImage")->picture(), kept);
    QCOMPARE(form.viewParameters().x, before.x);
    QCOMPARE(form.viewParameters().w, before.w);
}

void MainWindowTest::saveErrorsAreReported_data()
{
    // The failure's own line; where the reason is one the user can act on,
    // it follows in Japanese on a line of its own.
    QTest::addColumn<QString>("path");  // %1: a fresh folder
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << QStringLiteral("%1/no/such/folder/x.bmp") << QString();
    QTest::newRow("the kernel's files")
        << QStringLiteral("/proc/version")
        << QString::fromUtf8("システムのファイル (/proc, /sys) には書き込めません");
}

void MainWindowTest::saveErrorsAreReported()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    MainWindow form;
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    const QString target = path.contains(u'%') ? path.arg(dir.path()) : path;
    form.askSaveFileName = [&](const QString &) { return std::optional<QString>(target); };
    control<QCheckBox>(form, "keepSwitch")->click();
    control<QPushButton>(form, "drawButton")->click();
    control<QPushButton>(form, "saveButton")->click();
    QString expected = QString::fromUtf8("ﾌｧｲﾙ %1 を作成できません").arg(target);
    if (!reason.isEmpty())
        expected += QStringLiteral(".\n") + reason;
    QCOMPARE(reported, QStringList{expected});
    QVERIFY(control<QPushButton>(form, "saveButton")->isEnabled());
}

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
