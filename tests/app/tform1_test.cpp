// The main window against its description, its handlers, the render on
// screen, the error box and saving.
#include "faketarget.h"
#include "interfacelook.h"
#include "keptimage.h"
#include "paintbox.h"
#include "render.h"
#include "screencolor.h"
#include "tform1.h"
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

// One row of the layout table: the control's object name, its exact class name, its parent's
// object name, its geometry relative to that parent, and its caption, or null when no caption is
// to be checked.
struct Expected {
    const char *name;
    const char *className;
    const char *parent;
    QRect geometry;
    const char *text;
};

// Written from the window's layout table, independently of the code's own.
const Expected kControls[] = {
    {"Image1", "KeptImage", "Form1", {32, 3, 200, 200}, nullptr},
    {"PaintBox1", "PaintBox", "Form1", {32, 3, 200, 200}, nullptr},
    {"ProgressBar1", "QProgressBar", "Form1", {19, 205, 230, 16}, nullptr},
    {"Panel1", "QFrame", "Form1", {0, 224, 425, 57}, nullptr},
    {"Label1", "QLabel", "Panel1", {8, 10, 12, 12}, "x="},
    {"Label2", "QLabel", "Panel1", {8, 34, 12, 12}, "y="},
    {"Label3", "QLabel", "Panel1", {224, 10, 12, 12}, "w="},
    {"Edit1", "QLineEdit", "Panel1", {24, 8, 105, 20}, "-0.5"},
    {"Edit2", "QLineEdit", "Panel1", {24, 32, 105, 20}, "0.0"},
    {"Edit3", "QLineEdit", "Panel1", {240, 8, 105, 20}, "1.8"},
    {"Button2", "QPushButton", "Panel1", {136, 8, 33, 17}, "左(&4)"},
    {"Button3", "QPushButton", "Panel1", {176, 8, 33, 17}, "右(&6)"},
    {"Button4", "QPushButton", "Panel1", {136, 32, 33, 17}, "上(&8)"},
    {"Button5", "QPushButton", "Panel1", {176, 32, 33, 17}, "下(&2)"},
    {"Button6", "QPushButton", "Panel1", {240, 32, 41, 17}, "縮小(&-)"},
    {"Button7", "QPushButton", "Panel1", {288, 32, 41, 17}, "拡大(&+)"},
    {"Button8", "QPushButton", "Panel1", {360, 8, 57, 17}, "ﾃﾞﾌｫﾙﾄ(&D)"},
    {"Button1", "QPushButton", "Panel1", {360, 32, 57, 17}, "描画(&P)"},
    {"Panel2", "QFrame", "Form1", {344, 0, 81, 223}, nullptr},
    {"Button10", "QPushButton", "Panel2", {16, 8, 57, 17}, "保存(&S)"},
    {"CheckBox2", "QCheckBox", "Panel2", {8, 32, 65, 17}, "保存する"},
    {"CheckBox1", "QCheckBox", "Panel2", {8, 48, 69, 17}, "詳細描画"},
    {"RadioButton1", "QRadioButton", "Panel2", {8, 88, 68, 17}, "ﾏﾝﾃﾞﾙﾌﾞﾛ"},
    {"RadioButton2", "QRadioButton", "Panel2", {8, 104, 65, 17}, "ｼﾞｭﾘｱ"},
    {"RadioButton3", "QRadioButton", "Panel2", {8, 120, 68, 17}, "超越関数"},
    {"Bevel1", "QFrame", "Panel2", {2, 152, 77, 2}, nullptr},
    {"Label4", "QLabel", "Panel2", {8, 160, 57, 12}, "色ナンバー"},
    {"Edit4", "QLineEdit", "Panel2", {8, 176, 65, 20}, "1"},
    {"Button9", "QPushButton", "Panel2", {16, 200, 57, 17}, "色変更(&C)"},
    {"Panel3", "QFrame", "Form1", {255, 0, 88, 223}, nullptr},
    {"Label5", "QLabel", "Panel3", {8, 136, 36, 12}, "再帰数"},
    {"Edit5", "QLineEdit", "Panel3", {8, 152, 73, 20}, "100"},
    {"Button11", "QPushButton", "Panel3", {24, 176, 57, 17}, "増やす(&9)"},
    {"Button12", "QPushButton", "Panel3", {24, 200, 57, 17}, "減らす(&3)"},
};

// Tries button, line edit and label in that order. Any other widget, such as a frame, the progress
// bar or the paint box, gives an empty string, which the callers treat as having no caption to
// check.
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
QRgb shownPixel(TForm1 &form, int x, int y)
{
    // Adds the picture square's top-left (32, 3) from the table, so picture coordinates become
    // window coordinates; for example, (100, 100) grabs the window pixel at (132, 103).
    const QImage shot = form.grab(QRect(32 + x, 3 + y, 1, 1)).toImage();
    // Forcing the alpha byte to 0xFF lets the result compare equal to qRgb values, which are
    // always opaque, whatever alpha the grab carries.
    return shot.pixel(0, 0) | 0xFF000000u;
}

// The window against the table above: its name, caption, size and place,
// every control's class, parent, place and text, and nothing beyond them.
void compareWithDescription(QWidget &window)
{
    QCOMPARE(window.objectName(), QStringLiteral("Form1"));
    QCOMPARE(window.windowTitle(), QString::fromUtf8("Dedarezava ver. 1.00a  by Dirararev"));
    // Size, minimum and maximum all equal, so the window cannot be resized.
    QCOMPARE(window.size(), QSize(425, 281));
    QCOMPARE(window.minimumSize(), QSize(425, 281));
    QCOMPARE(window.maximumSize(), QSize(425, 281));
    QCOMPARE(window.pos(), QPoint(195, 104));

    // Collects every name found from the table so the second loop can report any control the table
    // does not list.
    QSet<QString> seen;
    for (const Expected &e : kControls) {
        const QString name = QString::fromUtf8(e.name);
        // findChild searches recursively, so controls inside the panels are found from the window
        // itself.
        auto *w = window.findChild<QWidget *>(name);
        // On a missing control, QVERIFY2 returns from this helper before the null pointer is used.
        QVERIFY2(w, e.name);
        seen.insert(name);
        // The class name comes from the meta-object, so a subclass of the expected class fails
        // rather than passes.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()),
                 QString::fromLatin1(e.className));
        QCOMPARE(w->parentWidget()->objectName(), QString::fromUtf8(e.parent));
        // Labels keep their exact position but may grow by up to 4 pixels in width and 2 in
        // height; for Label1's 12x12, widths from 12 to 16 and heights from 12 to 14 pass.
        if (qobject_cast<QLabel *>(w)) {
            // A label grows to its caption should the font need it.
            QCOMPARE(w->pos(), e.geometry.topLeft());
            QVERIFY2(w->width() >= e.geometry.width() && w->width() <= e.geometry.width() + 4,
                     e.name);
            QVERIFY2(w->height() >= e.geometry.height() && w->height() <= e.geometry.height() + 2,
                     e.name);
        } else {
            // Every other control must match its place and size exactly.
            QCOMPARE(w->geometry(), e.geometry);
        }
        // Rows with a null caption skip the text check.
        if (e.text)
            QCOMPARE(textOf(w), QString::fromUtf8(e.text));
    }
    // Nothing beyond the table (the save dialog is a window of its own).
    for (QWidget *w : window.findChildren<QWidget *>()) {
        // Skips separate windows and the children Qt names with a "qt_" prefix.
        if (w->isWindow() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // Only direct children of the window, or of a widget whose name starts with "Panel", are
        // checked, so widgets the controls create inside themselves are not taken for extra
        // controls.
        if (w->parentWidget() != &window && !w->parentWidget()->objectName().startsWith(QLatin1String("Panel")))
            continue;
        QVERIFY2(seen.contains(w->objectName()), qPrintable(w->objectName()));
    }
}

} // namespace

// Each slot that needs the window builds its own TForm1 on the stack, so no state carries from one
// test into the next.
class TForm1Test : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every other slot, so the font, style and colour checks below all see the
    // interface look.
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

void TForm1Test::windowMatchesItsDescription()
{
    TForm1 form;
    compareWithDescription(form);
    // A failed check inside compareWithDescription returns only from the helper, so this stops the
    // test before later checks add failures that follow from the first.
    if (QTest::currentTestFailed())
        return;
    // No maximize button, which fits the fixed size checked above.
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!form.windowIcon().isNull());
    // value(0) gives an empty QSize when the icon has no sizes, so that case fails the comparison
    // instead of reading past the list.
    QCOMPARE(form.windowIcon().availableSizes().value(0), QSize(32, 32));

    // Initial states.
    QVERIFY(!form.Button10->isEnabled());
    QVERIFY(form.RadioButton1->isChecked());
    QVERIFY(!form.RadioButton2->isChecked() && !form.RadioButton3->isChecked());
    QVERIFY(!form.CheckBox1->isChecked() && !form.CheckBox2->isChecked());
    QCOMPARE(form.ProgressBar1->minimum(), 0);
    QCOMPARE(form.ProgressBar1->maximum(), 100);
    QCOMPARE(form.ProgressBar1->value(), 0);
    QVERIFY(form.Image1->isVisibleTo(&form));
    QVERIFY(!form.Image1->hasPicture());
    // Image1 lies below the paint box.
    const QObjectList order = form.children();
    // For widgets, children() follows stacking order, with later siblings drawn on top, so the
    // lower index puts Image1 beneath PaintBox1.
    QVERIFY(order.indexOf(form.Image1) < order.indexOf(form.PaintBox1));
    // Only Edit5 of the edit boxes takes the focus by Tab.
    for (QLineEdit *e : {form.Edit1, form.Edit2, form.Edit3, form.Edit4})
        QCOMPARE(e->focusPolicy(), Qt::ClickFocus);
    // Tested with a bit mask, so a strong focus policy, which includes Tab focus, also passes.
    QVERIFY(form.Edit5->focusPolicy() & Qt::TabFocus);
    QCOMPARE(form.ProgressBar1->focusPolicy(), Qt::NoFocus);
    for (QPushButton *b : form.findChildren<QPushButton *>()) {
        // Once the save dialog exists, its buttons are children of the form too, so only buttons
        // whose window is the form are checked.
        if (b->window() != &form)
            continue;  // the save dialog's own
        QVERIFY(!b->autoDefault());
        QVERIFY(!b->isDefault());
    }

    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Draw holds the focus as soon as the window is shown.
    QCOMPARE(QApplication::focusWidget(), form.Button1);
}

// The builder alone on a plain widget, as the startup bench's reference
// window uses it: the described window, and the controls handed on in the
// window's tab order.
void TForm1Test::builderMakesTheDescribedWindow()
{
    QWidget window;
    // The builder fills a bare QWidget; the result carries a map from object name to widget and
    // the controls in tab order.
    const BuiltWindow built = buildForm1(window);
    compareWithDescription(window);
    if (QTest::currentTestFailed())
        return;
    // The name map includes the window itself under "Form1".
    QCOMPARE(built.byName.value(QStringLiteral("Form1")), &window);
    // Bevel1 is reachable by name even though it takes no place in the tab order.
    QCOMPARE(built.byName.value(QStringLiteral("Bevel1")),
             window.findChild<QWidget *>(QStringLiteral("Bevel1")));

    // The form's places: Panel1 0, Panel2 1, ProgressBar1 2, Panel3 3; a
    // panel's controls follow their own places within it. Labels and the
    // bevel have none.
    const QStringList expected = {
        "Edit1", "Edit2", "Edit3", "Button2", "Button3", "Button4", "Button5",
        "Button6", "Button7", "Button8", "Button1",
        "Button10", "RadioButton1", "RadioButton2", "Button9", "Edit4", "CheckBox1",
        "CheckBox2", "RadioButton3",
        "ProgressBar1",
        "Edit5", "Button11", "Button12"};
    QStringList order;
    for (const QWidget *w : built.tabOrder)
        order << w->objectName();
    // Comparing by object name makes a mismatch print readable lists.
    QCOMPARE(order, expected);
}

void TForm1Test::captionsFitInTheInterfaceFont()
{
    TForm1 form;
    // QFontInfo reports the font actually resolved rather than the one requested, so a substituted
    // family fails the check.
    const QFontInfo info(form.Button1->font());
    QCOMPARE(info.family(), QStringLiteral("Monapo"));
    QCOMPARE(info.pixelSize(), 12);

    for (QWidget *w : form.findChildren<QWidget *>()) {
        QString text = textOf(w);
        // Line edits are skipped because their text is a value, not a caption; empty captions
        // belong to frames, the progress bar and the picture controls.
        if (text.isEmpty() || qobject_cast<QLineEdit *>(w))
            continue;
        // The '&' marks a mnemonic and is not drawn, so it is removed before measuring; "描画(&P)"
        // is measured as "描画(P)".
        text.remove(QLatin1Char('&'));
        const QFontMetrics metrics(w->font());
        // Every character must be in the font itself, so none is drawn from a fallback font.
        for (const QChar ch : text)
            QVERIFY2(metrics.inFont(ch), qPrintable(w->objectName() + QLatin1Char(' ') + ch));
        // Room the style leaves for the caption itself.
        int room = w->width();
        // Check boxes and radio buttons lose the indicator's width plus the spacing before the
        // label; push buttons lose 2 pixels.
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && !qobject_cast<QPushButton *>(w)) {
            const bool radio = qobject_cast<QRadioButton *>(w);
            QStyleOptionButton option;
            option.initFrom(b);
            // Radio buttons use the exclusive-indicator metrics, check boxes the plain indicator
            // ones.
            room -= w->style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth
                                                  : QStyle::PM_IndicatorWidth, &option, w)
                + w->style()->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                                : QStyle::PM_CheckBoxLabelSpacing, &option, w);
        } else if (qobject_cast<QPushButton *>(w)) {
            room -= 2;  // the button's frame
        }
        // On failure, the message gives the control's name, the caption's advance and the room it
        // had.
        QVERIFY2(metrics.horizontalAdvance(text) <= room,
                 qPrintable(QStringLiteral("%1: %2 > %3").arg(w->objectName())
                                .arg(metrics.horizontalAdvance(text)).arg(room)));
        // The font's line height must also fit within the control's height.
        QVERIFY2(metrics.height() <= w->height(), qPrintable(w->objectName()));
    }
}

// The view that a handlers row starts from; it is written straight into the form's parameters
// before the click.
struct Start {
    double x, y, w;
    int limit;
};

void TForm1Test::handlers_data()
{
    // Indexes RadioButton1, RadioButton2 or RadioButton3 in that order.
    QTest::addColumn<int>("mode");
    QTest::addColumn<Start>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("w");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("edits");  // Edit1, Edit2, Edit3, Edit5 after

    // Matches the start-up texts of Edit1, Edit2, Edit3 and Edit5 in the layout table.
    const Start initial{-0.5, 0.0, 1.8, 100};
    // Edits a handler does not rewrite keep their start-up texts.
    QTest::newRow("left: -0.5 - 1.8") << 0 << initial << "Button2" << -2.3 << 0.0 << 1.8 << 100
                                      << QStringList{"-2.3", "0.0", "1.8", "100"};
    QTest::newRow("right: -0.5 + 1.8") << 0 << initial << "Button3" << 1.3 << 0.0 << 1.8 << 100
                                       << QStringList{"1.3", "0.0", "1.8", "100"};
    // Up and down move y by half of w: 0 ± 0.9.
    QTest::newRow("up: 0 + 1.8 * 0.5") << 0 << initial << "Button4" << -0.5 << 0.9 << 1.8 << 100
                                       << QStringList{"-0.5", "0.9", "1.8", "100"};
    QTest::newRow("down") << 0 << initial << "Button5" << -0.5 << -0.9 << 1.8 << 100
                          << QStringList{"-0.5", "-0.9", "1.8", "100"};
    // Zooming out doubles w (1.8 to 3.6); zooming in halves it (1.8 to 0.9).
    QTest::newRow("zoom out") << 0 << initial << "Button6" << -0.5 << 0.0 << 3.6 << 100
                              << QStringList{"-0.5", "0.0", "3.6", "100"};
    QTest::newRow("zoom in") << 0 << initial << "Button7" << -0.5 << 0.0 << 0.9 << 100
                             << QStringList{"-0.5", "0.0", "0.9", "100"};
    // Button11 adds 20 iterations and Button12 takes 20 away, so 100 becomes 120 or 80.
    QTest::newRow("more iterations") << 0 << initial << "Button11" << -0.5 << 0.0 << 1.8 << 120
                                     << QStringList{"-0.5", "0.0", "1.8", "120"};
    QTest::newRow("fewer iterations") << 0 << initial << "Button12" << -0.5 << 0.0 << 1.8 << 80
                                      << QStringList{"-0.5", "0.0", "1.8", "80"};
    // At 20 the limit does not drop further, yet Edit5 is still rewritten with "20".
    QTest::newRow("20 stays 20 and is written")
        << 0 << Start{-0.5, 0.0, 1.8, 20} << "Button12" << -0.5 << 0.0 << 1.8 << 20
        << QStringList{"-0.5", "0.0", "1.8", "20"};
    // 40 - 20 = 20, which reaches the floor exactly.
    QTest::newRow("40 gives 20") << 0 << Start{-0.5, 0.0, 1.8, 40} << "Button12" << -0.5 << 0.0
                                 << 1.8 << 20 << QStringList{"-0.5", "0.0", "1.8", "20"};
    // Defaults write Edit1, Edit2, Edit3 and Edit5; a zero y reads "0".
    QTest::newRow("defaults, Mandelbrot") << 0 << Start{3, 4, 5, 260} << "Button8" << -0.5 << 0.0
                                          << 1.8 << 100 << QStringList{"-0.5", "0", "1.8", "100"};
    QTest::newRow("defaults, Julia") << 1 << initial << "Button8" << -0.745 << 0.113 << 1.5 << 100
                                     << QStringList{"-0.745", "0.113", "1.5", "100"};
    // The exponential map's defaults are written as "0", "0" and "1", with no decimal part.
    QTest::newRow("defaults, exponential map") << 2 << initial << "Button8" << 0.0 << 0.0 << 1.0
                                               << 100 << QStringList{"0", "0", "1", "100"};
    // In the Julia mode the pans move the constant the same way.
    QTest::newRow("left in the Julia mode") << 1 << initial << "Button2" << -2.3 << 0.0 << 1.8
                                            << 100 << QStringList{"-2.3", "0.0", "1.8", "100"};
}

void TForm1Test::handlers()
{
    QFETCH(int, mode);
    QFETCH(Start, start);
    QFETCH(QString, button);
    TForm1 form;
    (QRadioButton *[]){form.RadioButton1, form.RadioButton2, form.RadioButton3}[mode]->setChecked(true);
    // A reference to the form's own parameters, so whatever the click changes is read back through
    // p.
    ViewParameters &p = form.viewParameters();
    p.x = start.x;
    p.y = start.y;
    p.w = start.w;
    p.iterationLimit = start.limit;
    // 42 serves as a marker: no button in these rows may change the colour number.
    p.colorNumber = 42;

    // click() emits clicked synchronously, so the handler has finished when it returns.
    form.findChild<QPushButton *>(button)->click();

    // QTEST reads the named column of the current row; doubles are compared with QTest's fuzzy
    // comparison, so rounding in -0.5 - 1.8 does not fail against -2.3.
    QTEST(p.x, "x");
    QTEST(p.y, "y");
    QTEST(p.w, "w");
    // Cast to int because QTEST needs the column's exact type.
    QTEST(int(p.iterationLimit), "limit");
    QCOMPARE(p.colorNumber, 42);
    QFETCH(QStringList, edits);
    QCOMPARE((QStringList{form.Edit1->text(), form.Edit2->text(), form.Edit3->text(),
                          form.Edit5->text()}),
             edits);
    // Edit4 keeps its start-up "1" although the colour number was set to 42, so these handlers do
    // not rewrite Edit4.
    QCOMPARE(form.Edit4->text(), QStringLiteral("1"));
}

void TForm1Test::zoomInTexts()
{
    // 1.8 / 2^n: fixed notation while the value is at least 1E-4.
    TForm1 form;
    const QStringList expected = {
        "0.9", "0.45", "0.225", "0.1125", "0.05625", "0.028125", "0.0140625",
        "0.00703125", "0.003515625", "0.0017578125", "0.00087890625", "0.000439453125",
        "0.0002197265625", "0.00010986328125", "5.4931640625E-5"};
    // The n-th click leaves 1.8 / 2^(n+1). The fifteenth, about 5.49E-5, falls below 1E-4 and
    // switches to an exponent with a capital E.
    for (int n = 0; n < expected.size(); ++n) {
        form.Button7->click();
        QCOMPARE(form.Edit3->text(), expected[n]);
    }
}

void TForm1Test::editBoxesShowTheirStart()
{
    // Each handler with the edit boxes it writes.
    TForm1 form;
    // Only the edit boxes a button writes are checked after its click. Button8 writes four boxes;
    // Button9 writes the colour number's box.
    const QList<std::pair<QPushButton *, QList<QLineEdit *>>> writes = {
        {form.Button2, {form.Edit1}},   {form.Button3, {form.Edit1}},
        {form.Button4, {form.Edit2}},   {form.Button5, {form.Edit2}},
        {form.Button6, {form.Edit3}},   {form.Button7, {form.Edit3}},
        {form.Button8, {form.Edit1, form.Edit2, form.Edit3, form.Edit5}},
        {form.Button9, {form.Edit4}},   {form.Button11, {form.Edit5}},
        {form.Button12, {form.Edit5}},
    };
    const QList<QLineEdit *> edits = {form.Edit1, form.Edit2, form.Edit3, form.Edit4, form.Edit5};
    // Each edit's cursor is first moved to the end without selecting, so a cursor found at 0 after
    // the click shows the handler placed it there.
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
    form.Button8->click();
    // Sixteen zoom-ins from the defaults, followed by the left pan below.
    for (int n = 0; n < 16; ++n)
        form.Button7->click();
    form.Button2->click();
    QCOMPARE(form.Edit1->text(), QStringLiteral("-0.500027465820313"));
    // The text is wider than the box less 8 pixels of frame, so the box must scroll and the cursor
    // position decides which end is visible.
    QVERIFY(form.Edit1->fontMetrics().horizontalAdvance(form.Edit1->text())
            > form.Edit1->width() - 8);
    QCOMPARE(form.Edit1->cursorPosition(), 0);
    // Four more zoom-ins: 1.8 / 2^20 = 1.71661376953125E-6.
    for (int n = 0; n < 4; ++n)
        form.Button7->click();
    // After twenty halvings in all, the text still fits the exponent form.
    QCOMPARE(form.Edit3->text(), QStringLiteral("1.71661376953125E-6"));
    QCOMPARE(form.Edit3->cursorPosition(), 0);
}

void TForm1Test::zoomingReachesZeroAndStays()
{
    // 1.8 = 1.8 * 2^0 halves exactly down to the smallest denormal 2^-1074 at
    // step 1075; the 1076th halving rounds to 0 with no error.
    TForm1 form;
    // Counts reports; the test requires none, so underflow to zero is not treated as an error.
    int reported = 0;
    form.reportError = [&](const QString &) { ++reported; };
    for (int n = 0; n < 1075; ++n)
        form.Button7->click();
    QVERIFY(form.viewParameters().w > 0);
    // The 1076th halving leaves zero.
    form.Button7->click();
    QCOMPARE(form.viewParameters().w, 0.0);
    QCOMPARE(form.Edit3->text(), QStringLiteral("0"));
    // Doubling zero gives zero, so zooming out cannot bring the view back once w has reached zero.
    form.Button6->click();
    QCOMPARE(form.viewParameters().w, 0.0);
    QCOMPARE(form.Edit3->text(), QStringLiteral("0"));
    QCOMPARE(reported, 0);
}

void TForm1Test::overflowKeepsTheValue_data()
{
    QTest::addColumn<int>("zoomOuts");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    // 1.8 * 2^1023 ~ 1.6E308 is the last double; one more doubling overflows.
    QTest::newRow("1024th zoom-out") << 1023 << -0.5 << "Button6" << "Edit3";
    // 1E308 + 1.6E308 is beyond the largest double, so a right pan from there overflows; the left
    // pan from -1E308 overflows the same way downwards.
    QTest::newRow("pan right past the range") << 1023 << 1e308 << "Button3" << "Edit1";
    QTest::newRow("pan left past the range") << 1023 << -1e308 << "Button2" << "Edit1";
}

void TForm1Test::overflowKeepsTheValue()
{
    QFETCH(int, zoomOuts);
    QFETCH(double, x);
    QFETCH(QString, button);
    QFETCH(QString, edit);
    TForm1 form;
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    for (int n = 0; n < zoomOuts; ++n)
        form.Button6->click();
    // The zoom-outs up to the last finite width report nothing.
    QVERIFY(reported.isEmpty());
    // x is set directly, which leaves Edit1's text alone; the box is then given a marker text so
    // that any write to it shows.
    form.viewParameters().x = x;
    auto *box = form.findChild<QLineEdit *>(edit);
    box->setText(QStringLiteral("before"));
    // A copy of the parameters taken before the failing click.
    const ViewParameters before = form.viewParameters();

    form.findChild<QPushButton *>(button)->click();

    // Exactly one report, carrying the overflow message.
    QCOMPARE(reported, QStringList{QString::fromUtf8("浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ")});
    // The failing step leaves x, w and the box's text as they were.
    QCOMPARE(form.viewParameters().x, before.x);
    QCOMPARE(form.viewParameters().w, before.w);
    QCOMPARE(box->text(), QStringLiteral("before"));
}

void TForm1Test::colourNumberIsSeededByTheSecond()
{
    TForm1 form;
    // An injected clock, so each click's second is under the test's control.
    std::int64_t now = 1700000000;
    form.currentTimeSeconds = [&] { return now; };
    form.Button9->click();
    const int first = form.viewParameters().colorNumber;
    QCOMPARE(form.Edit4->text(), QString::number(first));
    form.Button9->click();
    // The same second gives the same number, so the number comes from the second and not from the
    // count of clicks.
    QCOMPARE(form.viewParameters().colorNumber, first);  // same second, same number

    QSet<int> seen;
    // Twenty consecutive seconds, each of which must give a number from 0 to 299.
    for (int s = 0; s < 20; ++s) {
        now = 1700000000 + s;
        form.Button9->click();
        const int n = form.viewParameters().colorNumber;
        QVERIFY(n >= 0 && n < 300);
        QCOMPARE(form.Edit4->text(), QString::number(n));
        seen.insert(n);
    }
    // More than 10 distinct numbers out of 20 passes, so a few repeats are allowed.
    QVERIFY2(seen.size() > 10, "other seconds give other numbers");
}

void TForm1Test::decimalSeparatorFollowsTheLocale()
{
    // A locale change is announced to the window; the separator is re-read
    // from the system, which here is the C locale's ".".
    TForm1 form;
    // Sent synchronously, so the separator has been read again before the click.
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(&form, &change);
    form.Button2->click();
    // With "." as the separator the left pan writes "-2.3".
    QCOMPARE(form.Edit1->text(), QStringLiteral("-2.3"));
}

void TForm1Test::keysOnTheWindow_data()
{
    QTest::addColumn<QString>("focus");  // empty: the window itself
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("clicked");  // empty: none
    QTest::addColumn<QString>("edit1");    // Edit1's text afterwards

    // Held as int because the column type is int.
    const int none = Qt::NoModifier, alt = Qt::AltModifier;
    // A plain digit on a control that is not an edit box clicks the button whose caption carries
    // that mnemonic: "4" clicks Button2 "(&4)", without Alt.
    QTest::newRow("4 on a button pans left") << "Button1" << int(Qt::Key_4) << none << "Button2" << "-2.3";
    QTest::newRow("d on a check box") << "CheckBox1" << int(Qt::Key_D) << none << "Button8" << "-0.5";
    QTest::newRow("+ on a radio button") << "RadioButton1" << int(Qt::Key_Plus) << none << "Button7" << "-0.5";
    // With the keypad modifier, "9" still reaches Button11's "(&9)".
    QTest::newRow("keypad 9 on a button") << "Button2" << int(Qt::Key_9) << int(Qt::KeypadModifier) << "Button11" << "-0.5";
    QTest::newRow("4 with no control focused") << "" << int(Qt::Key_4) << none << "Button2" << "-2.3";
    // In an edit box a plain digit is typed instead: the cursor is at the end, so "-0.5" becomes
    // "-0.54" and no button fires.
    QTest::newRow("4 in Edit1 is typed") << "Edit1" << int(Qt::Key_4) << none << "" << "-0.54";
    // With Alt the mnemonic wins, even inside an edit box.
    QTest::newRow("Alt+4 in Edit1 clicks") << "Edit1" << int(Qt::Key_4) << alt << "Button2" << "-2.3";
    // Neither S nor Alt+S does anything while Save is disabled.
    QTest::newRow("S while Save is disabled") << "Button1" << int(Qt::Key_S) << none << "" << "-0.5";
    QTest::newRow("Alt+S while Save is disabled") << "Edit5" << int(Qt::Key_S) << alt << "" << "-0.5";
    // Return clicks only a focused push button; no button is a default, as
    // windowMatchesItsDescription checks, so elsewhere Return does nothing.
    QTest::newRow("Enter on a button") << "Button3" << int(Qt::Key_Return) << none << "Button3" << "1.3";
    QTest::newRow("Enter on a check box") << "CheckBox1" << int(Qt::Key_Return) << none << "" << "-0.5";
    QTest::newRow("Enter with no control focused") << "" << int(Qt::Key_Return) << none << "" << "-0.5";
    QTest::newRow("Space on a button") << "Button2" << int(Qt::Key_Space) << none << "Button2" << "-2.3";
    QTest::newRow("Esc does nothing") << "Button1" << int(Qt::Key_Escape) << none << "" << "-0.5";
}

void TForm1Test::keysOnTheWindow()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, clicked);
    QFETCH(QString, edit1);
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // An empty focus column means the window itself holds the focus.
    QWidget *focused = focus.isEmpty() ? static_cast<QWidget *>(&form)
                                       : form.findChild<QWidget *>(focus);
    focused->setFocus();
    // Moves the cursor to the end so a typed digit is appended.
    if (auto *edit = qobject_cast<QLineEdit *>(focused))
        edit->end(false);
    QMap<QString, int> clicks;
    // Counts clicks by object name, for the form's own buttons only.
    for (QPushButton *b : form.findChildren<QPushButton *>())
        if (b->window() == &form)
            connect(b, &QPushButton::clicked, &form, [&clicks, b] { ++clicks[b->objectName()]; });

    // Sent to the window handle, so the key takes the window's delivery path to the focused widget
    // rather than being sent straight to a control.
    QTest::keyClick(form.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QMap<QString, int> expected;
    if (!clicked.isEmpty())
        expected[clicked] = 1;
    // Compared once right after the key and again after 200 ms, so a click from a timer, or a
    // second click, would show.
    QCOMPARE(clicks, expected);  // at once, not from a timer
    // A mnemonic click leaves the focus where it was.
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(form.Edit1->text(), edit1);
    QTest::qWait(200);
    QCOMPARE(clicks, expected);
    QVERIFY(form.isVisible());
}

void TForm1Test::tabCyclesThroughTheWindow()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // A radio group takes a single tab stop, placed on its checked button.
    form.RadioButton2->setChecked(true);  // the group's stop is the checked one
    // From Draw; Save is disabled and skipped.
    const QStringList expected = {"RadioButton2", "Button9", "CheckBox1",
                                  "CheckBox2", "Edit5", "Button11", "Button12", "Button2",
                                  "Button3", "Button4", "Button5", "Button6", "Button7",
                                  "Button8", "Button1"};
    QStringList seen;
    // Fifteen tabs from Draw come back to Draw. Save, the unchecked radio buttons, Edit1 to Edit4
    // (click focus only) and the progress bar (no focus) are all passed over.
    for (int n = 0; n < expected.size(); ++n) {
        QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, expected);
    // Backtab from Draw goes back one stop, to Button8.
    QTest::keyClick(form.windowHandle(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form.Button8);
}

void TForm1Test::formHasTheWindowColour()
{
    // The form is painted with the window colour of the system-colour table
    // (index 5, white), the panels with the button face; before the first
    // render the picture square shows the form.
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRgb white = qRgb(255, 255, 255);
    QCOMPARE(screenColor(TColor(0x80000005)) | 0xFF000000u, white);
    // grab() renders the widget into a pixmap, so the checks read what the window paints.
    const QImage shot = form.grab().toImage();
    QCOMPARE(shot.pixel(5, 5) | 0xFF000000u, white);          // left margin
    QCOMPARE(shot.pixel(32 + 100, 3 + 100) | 0xFF000000u, white);  // the empty picture
    QCOMPARE(shot.pixel(100, 215) | 0xFF000000u, white);      // beside the progress bar
    // Inside Panel1, left of its labels.
    const QRgb face = form.Panel1->palette().color(QPalette::Button).rgb();
    // The button face must differ from white, or the panel checks below could not tell panel from
    // form.
    QVERIFY(face != white);
    // Panel1 starts at y 224, so (4, 269) lies inside it, left of Label1 at x 8.
    QCOMPARE(shot.pixel(4, 224 + 45) | 0xFF000000u, face);
    // Panel2 starts at x 344, so (348, 100) lies inside it.
    QCOMPARE(shot.pixel(344 + 4, 100) | 0xFF000000u, face);   // Panel2
}

void TForm1Test::screenColors_data()
{
    // An int, so values with the top bit set are written as int(0x8...).
    QTest::addColumn<int>("color");
    QTest::addColumn<QRgb>("expected");
    // The low byte is red, the second green and the third blue: 0x0000F03D gives red 0x3D, green
    // 0xF0 and blue 0.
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

void TForm1Test::screenColors()
{
    QFETCH(int, color);
    QFETCH(QRgb, expected);
    // Alpha is forced opaque so only the colour channels are compared.
    QCOMPARE(screenColor(color) | 0xFF000000u, expected);
}

void TForm1Test::renderShowsTheEngineColours()
{
    // One render setting: the mode's radio-button index and whether detailed drawing is on.
    struct Case {
        int mode;
        bool detailed;
    } cases[] = {{0, false}, {1, true}, {2, false}};
    for (const Case &c : cases) {
        TForm1 form;
        form.show();
        (QRadioButton *[]){form.RadioButton1, form.RadioButton2, form.RadioButton3}[c.mode]->setChecked(true);
        form.CheckBox1->setChecked(c.detailed);
        form.CheckBox2->setChecked(true);
        // 299 is the highest number Button9 gives, per colourNumberIsSeededByTheSecond.
        form.viewParameters().colorNumber = 299;  // wraps into system colours too
        form.Button1->click();

        // FakeTarget receives the engine's raw colour values; running the same parameters and mode
        // through it gives the reference picture.
        FakeTarget reference;
        runRender(form.viewParameters(),
                  {RenderMode(c.mode), c.detailed}, reference);
        int mismatches = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                // Each raw value is mapped through screenColor, the same mapping the screenColors
                // rows check.
                const QRgb want = screenColor(reference.picture[y][x]) | 0xFF000000u;
                // The paint box's pixels are compared as they are, so they must already be opaque;
                // Image1's picture has its alpha forced first.
                mismatches += form.PaintBox1->pixels().pixel(x, y) != want;
                mismatches += (form.Image1->picture().pixel(x, y) | 0xFF000000u) != want;
            }
        // A single count of mismatches keeps a failure to one line instead of 80000.
        QCOMPARE(mismatches, 0);
        QCOMPARE(shownPixel(form, 100, 100),
                 screenColor(reference.picture[100][100]) | 0xFF000000u);
        // A detailed render has 200 progress steps, a plain one 100, and both end with a full bar.
        QCOMPARE(form.ProgressBar1->maximum(), c.detailed ? 200 : 100);
        QCOMPARE(form.ProgressBar1->value(), form.ProgressBar1->maximum());
        QVERIFY(form.Button1->isEnabled());
        QVERIFY(form.Button10->isEnabled());
    }
}

void TForm1Test::drawIsDisabledDuringARender()
{
    TForm1 form;
    form.show();
    QList<bool> drawEnabled;
    // Records whether Draw is enabled at each progress change during the render.
    connect(form.ProgressBar1, &QProgressBar::valueChanged, &form,
            [&] { drawEnabled << form.Button1->isEnabled(); });
    form.Button1->click();
    // Steps 1 ... 100, one per column; the reset to 0 and the last column's
    // 101 (shown as a full bar) change nothing.
    QCOMPARE(drawEnabled.size(), 100);
    // No step saw Draw enabled, yet it is enabled again once click() returns.
    QVERIFY(!drawEnabled.contains(true));
    QVERIFY(form.Button1->isEnabled());
}

void TForm1Test::pictureSurvivesHidingTheKeptImage()
{
    // A render with the keep switch off hides Image1; the picture it drew
    // must stay on screen after the window repaints.
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Button1->click();
    // CheckBox2 was left unchecked, so the render hides Image1.
    QVERIFY(!form.Image1->isVisible());
    // repaint() paints at once; processEvents then handles anything still pending before the
    // pixels are read.
    form.repaint();
    QCoreApplication::processEvents();
    // The centre never escapes: 101 * 61501 = 0x5EC811.
    QCOMPARE(shownPixel(form, 100, 100), qRgb(0x11, 0xC8, 0x5E));
    // The window shows exactly what the paint box holds at the picture's corner.
    QCOMPARE(shownPixel(form, 0, 0), form.PaintBox1->pixels().pixel(0, 0));
}

void TForm1Test::typedTextIsNeverRead()
{
    // The edit boxes only show values: a number typed into Edit1 does not
    // move the view the next render draws.
    TForm1 form;
    // The texts are set directly, as typing would set them.
    form.Edit1->setText(QStringLiteral("5"));
    form.Edit5->setText(QStringLiteral("3"));
    form.Button1->click();
    QCOMPARE(form.viewParameters().x, -0.5);
    QCOMPARE(form.viewParameters().iterationLimit, 100);
    // The render still drew the default view, whose centre has the same colour as in
    // pictureSurvivesHidingTheKeptImage.
    QCOMPARE(form.PaintBox1->pixels().pixel(100, 100), qRgb(0x11, 0xC8, 0x5E));  // k = 101
}

void TForm1Test::keysDuringARenderWaitForIt()
{
    // A P typed mid-render (the focus went with the disabled Draw, so the
    // plain key acts) starts the next render only once the first has ended.
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QList<int> positions;
    connect(form.ProgressBar1, &QProgressBar::valueChanged, &form, [&](int value) {
        positions << value;
        // At the 50th progress value a key press and release are posted; posted events wait in the
        // queue until the event loop runs.
        if (positions.size() == 50) {
            QCoreApplication::postEvent(form.windowHandle(),
                new QKeyEvent(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p")));
            QCoreApplication::postEvent(form.windowHandle(),
                new QKeyEvent(QEvent::KeyRelease, Qt::Key_P, Qt::NoModifier, QStringLiteral("p")));
        }
    });
    form.Button1->click();
    // click() returns when the render finishes; by then only 100 values have arrived, so the P
    // posted in the middle did not start a render inside it.
    QCOMPARE(positions.size(), 100);  // the first render ran undisturbed
    QCOMPARE(QApplication::focusWidget(), &form);  // the window itself, no control
    // QTRY runs the event loop, which delivers the queued P and so starts the second render.
    QTRY_COMPARE(positions.size(), 201);  // 0 again, then 1 ... 100
    for (int n = 0; n < 100; ++n) {
        QCOMPARE(positions[n], n + 1);
        QCOMPARE(positions[101 + n], n + 1);
    }
    // The reset to 0 comes between the two renders.
    QCOMPARE(positions[100], 0);
    QVERIFY(form.Button1->isEnabled());
}

void TForm1Test::closeDuringARenderWaitsForIt()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool visibleAtTheEnd = false;
    connect(form.ProgressBar1, &QProgressBar::valueChanged, &form, [&](int value) {
        // A close is posted at step 10, in the middle of the render.
        if (value == 10)
            QCoreApplication::postEvent(form.windowHandle(), new QCloseEvent);
        if (value == 100)
            visibleAtTheEnd = form.isVisible();
    });
    form.Button1->click();
    // At the last step the window was still open, so the close waited for the render.
    QVERIFY(visibleAtTheEnd);
    QCOMPARE(form.ProgressBar1->value(), 100);
    // Once the event loop runs, the posted close hides the window.
    QTRY_VERIFY(!form.isVisible());
}

void TForm1Test::renderErrorShowsOneBoxAndEnablesDraw()
{
    TForm1 form;
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    // Zooming out reports nothing this far, since overflowKeepsTheValue reaches 1023 zoom-outs
    // without a report; the render of so wide a view reports the overflow instead.
    for (int n = 0; n < 511; ++n)
        form.Button6->click();
    form.CheckBox2->setChecked(true);
    form.Button1->click();
    QCOMPARE(reported, QStringList{QString::fromUtf8("浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ")});
    QVERIFY(form.Button1->isEnabled());
    QVERIFY(!form.Button10->isEnabled());  // left as it was

    reported.clear();
    // The defaults give back a view that renders, so the second render reports nothing and enables
    // Save.
    form.Button8->click();  // back to a view that renders
    form.Button1->click();
    QVERIFY(reported.isEmpty());
    QVERIFY(form.Button10->isEnabled());
}

void TForm1Test::errorBoxLooksRight()
{
    TForm1 form;
    form.show();
    form.RadioButton3->setChecked(true);
    form.viewParameters().y = 1e19;  // the exponential map's truncation fails at once
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton *> buttons;
    int boxes = 0;
    // click() blocks in the message box's own event loop; this zero-delay timer runs inside that
    // loop, reads the box and accepts it. A failed check here returns from the lambda only, and
    // the box count below then shows it.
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
    form.Button1->click();
    // Exactly one box for the failing render.
    QCOMPARE(boxes, 1);
    QCOMPARE(title, QStringLiteral("Dedarezava by Dirararev"));
    QCOMPARE(text, QString::fromUtf8("無効な浮動小数点操作."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons.size(), 1);
    QVERIFY(form.Button1->isEnabled());
}

void TForm1Test::saveButtonState()
{
    TForm1 form;
    QVERIFY(!form.Button10->isEnabled());
    form.CheckBox2->click();                   // checking does not enable Save
    QVERIFY(!form.Button10->isEnabled());
    form.Button1->click();                     // a render with the switch on does
    QVERIFY(form.Button10->isEnabled());
    form.CheckBox2->click();                   // unchecking disables it
    QVERIFY(!form.Button10->isEnabled());
    form.CheckBox2->click();                   // checking again leaves it disabled
    QVERIFY(!form.Button10->isEnabled());
    form.RadioButton3->setChecked(true);       // any mode's render enables it again
    form.Button1->click();
    QVERIFY(form.Button10->isEnabled());
    form.CheckBox2->click();
    form.RadioButton2->setChecked(true);       // a render with the switch off does not
    form.Button1->click();
    QVERIFY(!form.Button10->isEnabled());
}

void TForm1Test::saveWritesAndRemembersTheName()
{
    QTemporaryDir dir;
    TForm1 form;
    QStringList offered;
    std::optional<QString> answer;
    // Stands in for the save dialog: it records the name offered and returns the current answer,
    // where nullopt means Cancel.
    form.askSaveFileName = [&](const QString &name) {
        offered << name;
        return answer;
    };
    form.CheckBox2->click();
    form.Button1->click();
    const ViewParameters before = form.viewParameters();
    const QImage kept = form.Image1->picture();

    // The first save, into the temporary folder.
    answer = dir.filePath(QStringLiteral("one.bmp"));
    form.Button10->click();
    answer = std::nullopt;  // Cancel: nothing written, the name stays
    form.Button10->click();
    answer = dir.filePath(QStringLiteral("two"));
    form.Button10->click();
    form.Button10->click();  // same name again: replaced without a question

    // The first offer is the default name; each later offer is the last name accepted, which the
    // Cancel left unchanged.
    QCOMPARE(offered, (QStringList{"fractal.bmp", dir.filePath("one.bmp"),
                                   dir.filePath("one.bmp"), dir.filePath("two")}));
    // Exactly two files, with "two" kept without an extension.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"one.bmp", "two"}));
    QImage written(dir.filePath(QStringLiteral("one.bmp")));
    // Converted to the kept picture's format, so only the pixels are compared.
    QCOMPARE(written.convertToFormat(kept.format()), kept);
    QCOMPARE(QFileInfo(dir.filePath("two")).size(), 120054);
    QVERIFY(form.Button10->isEnabled());
    // Saving changes neither the kept picture nor the view.
    QCOMPARE(form.Image1->picture(), kept);
    QCOMPARE(form.viewParameters().x, before.x);
    QCOMPARE(form.viewParameters().w, before.w);
}

void TForm1Test::saveDialogIsMadeOnFirstUse()
{
    TForm1 form;
    // No file dialog exists before the first call; the call creates it as a child of the form.
    QCOMPARE(form.findChild<QFileDialog *>(), nullptr);
    QFileDialog *dialog = form.SaveDialog1();
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("SaveDialog1"));
    // Later calls return the same dialog rather than creating another.
    QCOMPARE(form.SaveDialog1(), dialog);
    QCOMPARE(form.findChildren<QFileDialog *>().size(), 1);
}

void TForm1Test::saveDialogKeepsATypedNameAsIs()
{
    // The real dialog: the first time it offers fractal.bmp; a name typed
    // without an extension is saved as typed.
    QTemporaryDir dir;
    const QString oldCurrent = QDir::currentPath();
    // The current folder is the temporary one, where the typed relative name is expected to land.
    QDir::setCurrent(dir.path());
    TForm1 form;
    form.show();
    form.CheckBox2->click();
    form.Button1->click();

    QString offered;
    QString filter;
    // Runs inside the dialog's event loop, which click() enters below.
    QTimer::singleShot(0, &form, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // A failed check must not leave the dialog waiting.
        const auto close = qScopeGuard([dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
        QCOMPARE(dialog, form.SaveDialog1());
        // fileNameEdit and fileTypeCombo are object names inside Qt's own, non-native file dialog,
        // which the option checked below makes sure is the one shown.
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
    form.Button10->click();
    // Restores the current folder before the checks, since a failed check returns from the test.
    QDir::setCurrent(oldCurrent);

    QCOMPARE(offered, QStringLiteral("fractal.bmp"));
    QCOMPARE(filter, QString::fromUtf8("ビットマップ (*.bmp)"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"test"});
    QCOMPARE(QFileInfo(dir.filePath("test")).size(), 120054);
}

void TForm1Test::saveDialogReportsANameTooLong()
{
    // A name over the folder's 255-character limit: the dialog would grey
    // Save and ignore Return; saving it gives the creation error instead.
    QTemporaryDir dir;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    TForm1 form;
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    form.show();
    form.CheckBox2->click();
    form.Button1->click();

    // 300 characters, over the 255-character limit.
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
        // The state of the Save button is read after typing the whole name.
        saveEnabled = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)
                          ->isEnabled();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    form.Button10->click();
    QDir::setCurrent(oldCurrent);

    QVERIFY(saveEnabled);
    // The report carries the full path built from the folder and the long name.
    QCOMPARE(reported, QStringList{QString::fromUtf8("ﾌｧｲﾙ %1 を作成できません")
                                       .arg(QDir(dir.path()).filePath(name))});
    // Nothing at all is created in the folder.
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TForm1Test::saveDialogEntersAFolderPickedFromItsList()
{
    // "di" typed, the folder dir.bmp picked in the list of matching names
    // with Down and Return: that one Return puts the name into the field
    // and enters the folder, and the field is empty for the file's name.
    QTemporaryDir dir;
    // A folder whose name starts with "di" and matches the picture pattern.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dir.bmp")));
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // Restores the current folder however the test ends.
    const auto restoreCurrent = qScopeGuard([&] { QDir::setCurrent(oldCurrent); });
    TForm1 form;
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    form.show();
    form.CheckBox2->click();
    form.Button1->click();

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
        // Waits for the dialog's name field to take the focus before typing into it.
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("di"));
        // The completer's popup lists the names that match the typed prefix.
        QAbstractItemView *list = edit->completer()->popup();
        QTRY_VERIFY(list->isVisible());
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        // Waits until the dialog's folder is no longer the temporary one, that is, until the
        // folder has been entered.
        QTRY_VERIFY(!dialog->directory().absolutePath().endsWith(QFileInfo(dir.path()).fileName()));
        entered = dialog->directory().absolutePath();
        fieldAfterEntering = edit->text();
        // Typing a name and pressing Return then saves inside the entered folder.
        QTest::keyClicks(edit, QStringLiteral("new.bmp"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    form.Button10->click();

    QCOMPARE(entered, QDir(dir.path()).filePath(QStringLiteral("dir.bmp")));
    QCOMPARE(fieldAfterEntering, QString());
    QCOMPARE(reported, QStringList());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"dir.bmp"});
    // The file lands inside dir.bmp.
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("dir.bmp/new.bmp"))).size(), 120054);
}

void TForm1Test::saveDialogPatternLastsOneOpening()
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
    TForm1 form;
    form.show();
    form.CheckBox2->click();
    form.Button1->click();

    // The list is filled and filtered a moment after it is asked to.
    const auto open = [&](const QString &typed, const QStringList &expected) {
        // typed is copied into the timer's lambda; expected is captured by reference, which holds
        // because the lambda runs inside the click below, while open is still running.
        QTimer::singleShot(0, &form, [&, typed] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // Every opening ends in reject, so neither opening writes a file.
            const auto close = qScopeGuard([dialog] { dialog->reject(); });
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            QVERIFY(edit && view);
            // An empty pattern leaves the list as the dialog shows it on opening.
            if (!typed.isEmpty()) {
                edit->setText(typed);
                // Return on a pattern filters the list and leaves the dialog open.
                QTest::keyClick(edit, Qt::Key_Return);
                QVERIFY(dialog->isVisible());
            }
            const auto shown = [view] {
                QStringList names;
                // Lists the rows under the view's root, the folder being shown, sorted so that
                // order does not matter.
                for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                    names << view->model()->index(row, 0, view->rootIndex()).data().toString();
                names.sort();
                return names;
            };
            // QTRY, because the list is filled and filtered only later.
            QTRY_COMPARE(shown(), expected);
        });
        form.Button10->click();
    };
    open(QStringLiteral("*.png"), {"b.png"});
    if (QTest::currentTestFailed())
        return;
    // Opened again without a pattern, the list shows a.bmp alone, so the earlier "*.png" no longer
    // applies.
    open(QString(), {"a.bmp"});
    if (QTest::currentTestFailed())
        return;
    // Only the two files made at the start remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a.bmp", "b.png"}));
}

void TForm1Test::saveErrorsAreReported()
{
    QTemporaryDir dir;
    TForm1 form;
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    // The folders in this path do not exist, so the file cannot be created.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/x.bmp"));
    form.askSaveFileName = [&](const QString &) { return std::optional<QString>(missing); };
    form.CheckBox2->click();
    form.Button1->click();
    form.Button10->click();
    QCOMPARE(reported, QStringList{QString::fromUtf8("ﾌｧｲﾙ %1 を作成できません").arg(missing)});
    // Save stays enabled after the failed write.
    QVERIFY(form.Button10->isEnabled());
}

// Creates the application object and runs the private slots in declaration order, initTestCase
// first.
QTEST_MAIN(TForm1Test)
#include "tform1_test.moc"
