/*
 * Checks what a Keyboard attached to a window does with each key: accelerators that click buttons,
 * typing into line edits, Enter, Escape and Space, the Tab order, and arrow moves inside a panel.
 * Each row builds a fresh Form, sets which radio is checked, which control is focused, disabled or
 * hidden, and presses one key or a run of keys through the window's QWindow. It then reads the
 * outcome as comma-joined name strings: the focused control, the buttons clicked, the buttons
 * checked and the edits' texts. The order of the Entry tables is the order of Form::controls, and
 * every expected tab or arrow sequence follows it.
 */
#include "keyboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The main window's kinds of control in its tab order, with captions that
// put some accelerators in other panels than the window does. The kind
// comes from the name: a box is an edit box, a switch a check box, a mode
// a radio button. The boxes but the limit box take the focus only by click
// or arrow key.
struct Entry
{
    // Object name. Its suffix picks the widget class in addPanel, and the key tables and the
    // expected strings refer to the control by it.
    const char *name;
    // Text shown on the control, where "&" marks the accelerator letter. Edits get an empty
    // caption, and the radios' "1", "2", "3" and the switches' "a", "b" have no "&", so they claim
    // no key: keypad 3 still reaches lowerLimitButton's "&3".
    const char *caption;
};

// First panel, in the order the tab and arrow rows expect. Arrow moves wrap inside it, for example
// from drawButton Down to xBox.
const Entry panel1[] = {
    {"xBox", ""},         {"yBox", ""},         {"widthBox", ""},
    {"panLeftButton", "左(&4)"},  {"panRightButton", "右(&6)"},  {"panUpButton", "上(&8)"},
    {"panDownButton", "下(&2)"},  {"zoomOutButton", "縮小(&-)"}, {"zoomInButton", "拡大(&+)"},
    {"resetViewButton", "ﾃﾞﾌｫﾙﾄ(&D)"}, {"drawButton", "描画(&P)"},
};
// The three radios share this panel's QFrame, so Qt's auto-exclusivity makes them one group:
// checking juliaMode unchecks mandelbrotMode. Only the checked one is a Tab stop.
const Entry panel2[] = {
    {"raiseLimitButton", "増やす(&9)"}, {"mandelbrotMode", "1"}, {"juliaMode", "2"},
    {"lowerLimitButton", "減らす(&3)"},  {"colorBox", ""},         {"detailSwitch", "a"},
    {"keepSwitch", "b"},        {"exponentialMode", "3"},
};
// limitBox keeps QLineEdit's default focus policy, so it is the only edit that Tab reaches.
const Entry panel3[] = {{"limitBox", ""}, {"saveButton", "保存(&S)"}, {"newColorButton", "色変更(&C)"}};

// A stand-in for the main window: the same controls, panels and order,
// shown and active so that keys travel the way real ones do.
class Form
{
public:
    // Builds the controls in table order and appends each to controls; the progress bar goes
    // between the second and third panels. Keyboard is created only once the list is complete.
    Form()
    {
        // Geometry plays no part: no layouts, the controls may overlap.
        addPanel(panel1);
        // Each call makes a new QFrame, so the arrow moves in panel2 wrap among its eight controls
        // and never leave them.
        addPanel(panel2);
        // A direct child of the window, outside any panel, yet in the list. Tab passes over it:
        // neither list of sixteen stops contains it.
        auto *progress = new QProgressBar(&window);
        progress->setObjectName(QStringLiteral("progressBar"));
        // Kept in the list so the keyboard sees the full control order, including the one control
        // that takes no focus.
        controls.append(progress);
        // Created after the progress bar, so limitBox, saveButton and newColorButton come last and
        // Backtab from the window lands on newColorButton.
        addPanel(panel3);
        // Click focus keeps these four edits out of the Tab chain: Tab from yBox goes straight to
        // panLeftButton. An arrow key still lands on them.
        for (const char *name : {"xBox", "yBox", "widthBox", "colorBox"})
            control(name)->setFocusPolicy(Qt::ClickFocus);
        // The start state that every expected checked string assumes. Rows that check another
        // radio rely on auto-exclusivity to clear this one.
        control<QRadioButton>("mandelbrotMode")->setChecked(true);

        // Receives the window and the controls in creation order, the order the tab rows and the
        // arrow rows follow.
        keyboard = new Keyboard(&window, controls);
        // One spy per push button, check box and radio, in findChildren order. clicked() later
        // reports names in that same order.
        for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
            // Each spy is stored with its button's name, so clicked() can name every click without
            // the button.
            clickSpies.push_back({button->objectName(),
                                  std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked)});
        }
        // Shown here, but keys only arrive once activate() has succeeded.
        window.show();
    }

    // Asks for activation and waits for it. Returns false if the window is never activated, which
    // callers turn into a failed QVERIFY instead of sending keys into nowhere.
    bool activate()
    {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Finds a control by object name anywhere under the window, cast to T.
    template<typename T = QWidget>
    T *control(const QString &name) const
    {
        T *found = window.findChild<T *>(name);
        // A misspelt name in a data row stops the whole run with its name, rather than returning
        // null for a later line to dereference.
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }

    // "" stands for the window itself, with no control focused.
    void focus(const QString &name)
    {
        // An empty name focuses the window itself, which focusName() then reports as an empty
        // string.
        if (name.isEmpty())
            window.setFocus();
        else
            control(name)->setFocus();
    }

    // Three results: "(none)" when no widget in the application has focus, "" when the window
    // itself does, otherwise the control's object name. Rows can thus tell a window that kept the
    // focus from a lost one.
    QString focusName() const
    {
        // Asks the application rather than the window, so a focus that leaves the window also
        // shows up as a difference.
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return QStringLiteral("(none)");
        return focus == &window ? QString() : focus->objectName();
    }

    // Sends the key to the QWindow rather than to a widget. Qt then delivers it to the focus
    // widget and its shortcut map as it would a real key press.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }

    // Names of the buttons clicked, once per click, in creation order.
    QString clicked() const
    {
        // Counts are never reset, so each one covers every click since construction. One click on
        // panRightButton gives "panRightButton"; none gives "".
        QStringList names;
        // A button clicked twice appears twice in a row.
        for (const auto &[name, spy] : clickSpies) {
            for (qsizetype i = 0; i < spy->count(); ++i)
                names << name;
        }
        return names.join(u',');
    }

    // Every checked button, sorted so the result does not depend on findChildren order. Space on
    // keepSwitch gives "keepSwitch,mandelbrotMode".
    QString checked() const
    {
        QStringList names;
        for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
            if (button->isChecked())
                names << button->objectName();
        }
        // Sorting puts keepSwitch before mandelbrotMode whatever order the two were found in.
        names.sort();
        return names.join(u',');
    }

    // Every non-empty edit as name=text, in creation order: a 4 typed into xBox gives "xBox=4".
    // With every edit holding "abc", it gives the five-entry string that arrows() compares.
    QString typed() const
    {
        QStringList texts;
        for (QLineEdit *edit : window.findChildren<QLineEdit *>()) {
            // Empty edits are left out, so a row where nothing was typed expects "".
            if (!edit->text().isEmpty())
                texts << edit->objectName() + u'=' + edit->text();
        }
        return texts.join(u',');
    }

    // The top-level widget. Panels and controls are its children, so it parents everything the
    // tests look up.
    QWidget window;
    // The order handed to Keyboard, progress bar included.
    QList<QWidget *> controls;
    // Set once by the constructor. keys() calls disableWithoutMovingFocus on it.
    Keyboard *keyboard = nullptr;

private:
    // Makes a new QFrame under the window and one control per entry, in table order. N lets the
    // three tables of different sizes share one function.
    template<std::size_t N>
    void addPanel(const Entry (&entries)[N])
    {
        // The frame gets no object name, so no lookup by name can reach it.
        auto *panel = new QFrame(&window);
        for (const Entry &entry : entries) {
            const QString name = QString::fromLatin1(entry.name);
            const QString caption = QString::fromUtf8(entry.caption);
            QWidget *control;
            // Suffix decides the widget class: "limitBox" makes a QLineEdit, "keepSwitch" a
            // QCheckBox, "juliaMode" a QRadioButton, and any other name, such as "saveButton", a
            // QPushButton.
            if (name.endsWith(u"Box"))
                control = new QLineEdit(panel);
            else if (name.endsWith(u"Switch"))
                control = new QCheckBox(caption, panel);
            else if (name.endsWith(u"Mode"))
                control = new QRadioButton(caption, panel);
            else
                control = new QPushButton(caption, panel);
            // The name that control(), focusName() and the spies report.
            control->setObjectName(name);
            // Appending here, rather than after all panels, keeps the list in table order.
            controls.append(control);
        }
    }

    // A vector of pairs keeps creation order for clicked(). QSignalSpy is a QObject and cannot be
    // copied, so each one is held through unique_ptr.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> clickSpies;
};

using Names = QStringList;

} // namespace

// Four data-driven checks: each slot with "_data" fills a table of rows, and its partner fetches
// one row and runs it on a new Form.
class KeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void focusOutsideTheControls_data();
    void focusOutsideTheControls();
    void tabOrder_data();
    void tabOrder();
    void arrows_data();
    void arrows();
};

// Columns: the control focused first ("" for the window), one control to disable and one to hide
// ("" for none), the key and its modifiers, then the expected clicked, typed and checked strings
// and the name focused afterwards.
void KeyboardTest::keys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("disabled");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("focusAfter");

    // Short names keep each row on one or two lines.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // mandelbrotMode starts checked, nothing else does.
    const QString mandelbrot = QStringLiteral("mandelbrotMode");

    // A plain accelerator clicks its button while a button, a check box, a
    // radio button or nothing has the focus; the focus stays put.
    QTest::newRow("digit, button focused")
        << "panLeftButton" << "" << "" << int(Qt::Key_6) << none << "panRightButton" << "" << mandelbrot
        << "panLeftButton";
    // Plain D matches the "&D" of resetViewButton although the caption's letter is upper case.
    QTest::newRow("lower-case letter, check box focused")
        << "detailSwitch" << "" << "" << int(Qt::Key_D) << none << "resetViewButton" << "" << mandelbrot
        << "detailSwitch";
    // Shift does not stop the match: shifted D on a radio clicks the same button.
    QTest::newRow("upper-case letter, radio focused")
        << "mandelbrotMode" << "" << "" << int(Qt::Key_D) << shift << "resetViewButton" << "" << mandelbrot
        << "mandelbrotMode";
    // A punctuation accelerator: Minus matches zoomOutButton's "&-".
    QTest::newRow("minus, nothing focused")
        << "" << "" << "" << int(Qt::Key_Minus) << none << "zoomOutButton" << "" << mandelbrot << "";
    // Plus arrives with Shift, as it does on most layouts, and still matches "&+".
    QTest::newRow("shifted plus, nothing focused")
        << "" << "" << "" << int(Qt::Key_Plus) << shift << "zoomInButton" << "" << mandelbrot << "";
    // Keypad keys count as their character: keypad plus clicks zoomInButton while newColorButton
    // keeps the focus.
    QTest::newRow("keypad plus, button focused")
        << "newColorButton" << "" << "" << int(Qt::Key_Plus) << keypad << "zoomInButton" << "" << mandelbrot
        << "newColorButton";
    // Keypad minus matches "&-" with the window focused.
    QTest::newRow("keypad minus, nothing focused")
        << "" << "" << "" << int(Qt::Key_Minus) << keypad << "zoomOutButton" << "" << mandelbrot << "";
    // Keypad 3 clicks lowerLimitButton ("&3"), not exponentialMode, whose "3" has no "&".
    QTest::newRow("keypad digit, button focused")
        << "raiseLimitButton" << "" << "" << int(Qt::Key_3) << keypad << "lowerLimitButton" << "" << mandelbrot
        << "raiseLimitButton";

    // In a line edit the plain character is typed instead.
    QTest::newRow("digit typed into an edit")
        << "xBox" << "" << "" << int(Qt::Key_4) << none << "" << "xBox=4" << mandelbrot << "xBox";
    // A letter is typed as itself: P in limitBox gives "p" rather than clicking drawButton.
    QTest::newRow("letter typed into the tab-stop edit")
        << "limitBox" << "" << "" << int(Qt::Key_P) << none << "" << "limitBox=p" << mandelbrot << "limitBox";
    // A keypad digit in colorBox types "8" and does not click panUpButton.
    QTest::newRow("keypad digit typed into an edit")
        << "colorBox" << "" << "" << int(Qt::Key_8) << keypad << "" << "colorBox=8" << mandelbrot << "colorBox";

    // With Alt the button is clicked whatever has the focus.
    QTest::newRow("Alt digit in an edit")
        << "xBox" << "" << "" << int(Qt::Key_4) << alt << "panLeftButton" << "" << mandelbrot << "xBox";
    // Alt S in limitBox clicks saveButton and types nothing; the focus stays in the edit.
    QTest::newRow("Alt letter in an edit")
        << "limitBox" << "" << "" << int(Qt::Key_S) << alt << "saveButton" << "" << mandelbrot << "limitBox";
    // Alt P on a button clicks drawButton, not the focused panLeftButton.
    QTest::newRow("Alt letter on a button")
        << "panLeftButton" << "" << "" << int(Qt::Key_P) << alt << "drawButton" << "" << mandelbrot << "panLeftButton";
    // Alt and keypad together still match "&+".
    QTest::newRow("Alt keypad plus, nothing focused")
        << "" << "" << "" << int(Qt::Key_Plus) << (alt | keypad) << "zoomInButton" << "" << mandelbrot << "";

    // Under Alt a key is a command, never typing: one that is no button's
    // accelerator does nothing, wherever the focus is.
    QTest::newRow("Alt letter of no button in an edit")
        << "xBox" << "" << "" << int(Qt::Key_X) << alt << "" << "" << mandelbrot << "xBox";
    // Alt 5: no caption has "&5", and limitBox stays empty.
    QTest::newRow("Alt digit of no button in the tab-stop edit")
        << "limitBox" << "" << "" << int(Qt::Key_5) << alt << "" << "" << mandelbrot << "limitBox";
    // Alt Shift 4 arrives as Key_Dollar, which matches no "&" letter, so panLeftButton's "&4" is
    // not clicked.
    QTest::newRow("Alt Shift 4 in an edit")
        << "yBox" << "" << "" << int(Qt::Key_Dollar) << (alt | shift) << "" << "" << mandelbrot
        << "yBox";
    // The focused button is not clicked by an unmatched Alt key either.
    QTest::newRow("Alt letter of no button on a button")
        << "panLeftButton" << "" << "" << int(Qt::Key_X) << alt << "" << "" << mandelbrot << "panLeftButton";
    // Same result with the window itself focused.
    QTest::newRow("Alt letter of no button, nothing focused")
        << "" << "" << "" << int(Qt::Key_X) << alt << "" << "" << mandelbrot << "";

    // A disabled or hidden button's key is dead, but a plain key still types.
    QTest::newRow("disabled, plain, nothing focused")
        << "" << "saveButton" << "" << int(Qt::Key_S) << none << "" << "" << mandelbrot << "";
    // resetViewButton's D is dead while it is disabled, even from a focused button.
    QTest::newRow("disabled, plain, button focused")
        << "panLeftButton" << "resetViewButton" << "" << int(Qt::Key_D) << none << "" << "" << mandelbrot
        << "panLeftButton";
    // Alt S with saveButton disabled neither clicks nor types "s" into limitBox.
    QTest::newRow("disabled, Alt in an edit types nothing")
        << "limitBox" << "saveButton" << "" << int(Qt::Key_S) << alt << "" << "" << mandelbrot << "limitBox";
    // A hidden button is treated like a disabled one: S does nothing.
    QTest::newRow("hidden, plain, nothing focused")
        << "" << "" << "saveButton" << int(Qt::Key_S) << none << "" << "" << mandelbrot << "";
    // Alt 4 with panLeftButton hidden: nothing clicked and nothing typed into xBox.
    QTest::newRow("hidden, Alt in an edit")
        << "xBox" << "" << "panLeftButton" << int(Qt::Key_4) << alt << "" << "" << mandelbrot << "xBox";
    // Typing is untouched by the disabled button: S still lands in limitBox.
    QTest::newRow("disabled, plain in an edit still types")
        << "limitBox" << "saveButton" << "" << int(Qt::Key_S) << none << "" << "limitBox=s" << mandelbrot
        << "limitBox";

    // Enter clicks only a focused push button; Esc does nothing.
    QTest::newRow("Return on a push button")
        << "panRightButton" << "" << "" << int(Qt::Key_Return) << none << "panRightButton" << "" << mandelbrot
        << "panRightButton";
    // Keypad Enter behaves like Return on a push button.
    QTest::newRow("keypad Enter on a push button")
        << "lowerLimitButton" << "" << "" << int(Qt::Key_Enter) << keypad << "lowerLimitButton" << "" << mandelbrot
        << "lowerLimitButton";
    // Return neither clicks nor toggles a focused check box.
    QTest::newRow("Return on a check box")
        << "detailSwitch" << "" << "" << int(Qt::Key_Return) << none << "" << "" << mandelbrot
        << "detailSwitch";
    // Return does not check a focused radio: mandelbrotMode stays the checked one.
    QTest::newRow("Return on an unchecked radio")
        << "juliaMode" << "" << "" << int(Qt::Key_Return) << none << "" << "" << mandelbrot
        << "juliaMode";
    // Return in an edit changes neither its text nor the focus.
    QTest::newRow("Return in an edit")
        << "yBox" << "" << "" << int(Qt::Key_Return) << none << "" << "" << mandelbrot << "yBox";
    // With the window focused, Return has no button to click.
    QTest::newRow("Return, nothing focused")
        << "" << "" << "" << int(Qt::Key_Return) << none << "" << "" << mandelbrot << "";
    // Escape is ignored on a button; the final isVisible check shows the window is not closed
    // either.
    QTest::newRow("Escape on a button")
        << "panLeftButton" << "" << "" << int(Qt::Key_Escape) << none << "" << "" << mandelbrot << "panLeftButton";
    // Escape with the window focused, same outcome.
    QTest::newRow("Escape, nothing focused")
        << "" << "" << "" << int(Qt::Key_Escape) << none << "" << "" << mandelbrot << "";

    // Space is Qt's own: it clicks a button and toggles a check box.
    QTest::newRow("Space on a push button")
        << "panDownButton" << "" << "" << int(Qt::Key_Space) << none << "panDownButton" << "" << mandelbrot
        << "panDownButton";
    // Toggling counts as a click here: the spy sees keepSwitch once, and it joins mandelbrotMode
    // in the checked list.
    QTest::newRow("Space on a check box")
        << "keepSwitch" << "" << "" << int(Qt::Key_Space) << none << "keepSwitch" << ""
        << "keepSwitch,mandelbrotMode" << "keepSwitch";

    // Disabling the focused control leaves the window without a focused
    // control: plain keys act again and Enter has no button to click.
    QTest::newRow("focused button disabled, Return")
        << "panRightButton" << "panRightButton" << "" << int(Qt::Key_Return) << none << "" << "" << mandelbrot << "";
    // Disabled while focused, so the focus passes to the window (expected ""). Its own D is dead
    // all the same.
    QTest::newRow("focused button disabled, its own key")
        << "resetViewButton" << "resetViewButton" << "" << int(Qt::Key_D) << none << "" << "" << mandelbrot << "";
    // Once the window holds the focus, P acts as a plain accelerator and clicks drawButton.
    QTest::newRow("focused button disabled, another key")
        << "resetViewButton" << "resetViewButton" << "" << int(Qt::Key_P) << none << "drawButton" << "" << mandelbrot
        << "";
    // A disabled limitBox no longer takes typing, so plain 4 clicks panLeftButton instead of
    // writing "4".
    QTest::newRow("focused edit disabled, plain digit clicks")
        << "limitBox" << "limitBox" << "" << int(Qt::Key_4) << none << "panLeftButton" << "" << mandelbrot << "";
}

// Steps run in a fixed order: hide, activate, focus, disable, press. Disabling after focusing is
// what lets a row disable the focused control itself.
void KeyboardTest::keys()
{
    QFETCH(QString, focus);
    QFETCH(QString, disabled);
    QFETCH(QString, hidden);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, clicked);
    QFETCH(QString, typed);
    QFETCH(QString, checked);
    QFETCH(QString, focusAfter);

    Form form;
    // Hidden before activation, so the key arrives with the control already out of view.
    if (!hidden.isEmpty())
        form.control(hidden)->hide();
    QVERIFY(form.activate());
    form.focus(focus);
    // Uses the keyboard's own disabling here, so rows can check where the focus ends up;
    // tabOrder() and arrows() call setEnabled(false) instead.
    if (!disabled.isEmpty()) {
        form.keyboard->disableWithoutMovingFocus(form.control(disabled));
        // Confirms the call disabled the control, so a later dead key is not mistaken for a
        // control that was never disabled.
        QVERIFY(!form.control(disabled)->isEnabled());
    }
    // The window keeps the focus when its focused control is disabled.
    QCOMPARE(form.focusName(), focus == disabled ? QString() : focus);

    // One press per row; the comparisons that follow see its direct effects.
    form.press(Qt::Key(key), modifiers);
    // Counted before any event loop runs: the click happened inside the key.
    QCOMPARE(form.clicked(), clicked);
    QCOMPARE(form.focusName(), focusAfter);

    // Qt's mnemonic path would click 100 ms later and move the focus.
    QTest::qWait(300);
    // Repeated after the wait: a late second click or a moved focus would change these strings.
    QCOMPARE(form.clicked(), clicked);
    QCOMPARE(form.focusName(), focusAfter);
    // Typing and checking are compared only after the wait, once any delayed effect has had time
    // to land.
    QCOMPARE(form.typed(), typed);
    QCOMPARE(form.checked(), checked);
    // No key in the table may close or hide the window, Escape included.
    QVERIFY(form.window.isVisible());
}

// "edit" picks the widget the keyboard does not know about: a QLineEdit when true, a QCheckBox
// when false.
void KeyboardTest::focusOutsideTheControls_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("clicked");

    // Alt goes through Qt's shortcut map straight to the button, and must
    // still click once, at once, without taking the focus.
    QTest::newRow("Alt digit")
        << true << int(Qt::Key_4) << Qt::KeyboardModifiers(Qt::AltModifier) << "panLeftButton";
    // A plain key the unknown widget ignores passes up to the window; it
    // was not pressed on one of the controls, so it is not an accelerator.
    QTest::newRow("plain digit")
        << false << int(Qt::Key_4) << Qt::KeyboardModifiers(Qt::NoModifier) << "";
}

// The Stray widget sits in the window but is missing from controls, since the Form passed its list
// to Keyboard before Stray existed.
void KeyboardTest::focusOutsideTheControls()
{
    QFETCH(bool, edit);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, clicked);

    // A widget the keyboard was not told about.
    Form form;
    // The cast gives both branches of ?: the common type QWidget*.
    QWidget *stray = edit ? static_cast<QWidget *>(new QLineEdit(&form.window))
                          : new QCheckBox(QStringLiteral("x"), &form.window);
    stray->setObjectName(QStringLiteral("Stray"));
    // Children added to an already visible parent stay hidden until shown, and a hidden widget
    // cannot take the focus.
    stray->show();
    QVERIFY(form.activate());
    stray->setFocus();
    QCOMPARE(form.focusName(), QStringLiteral("Stray"));

    form.press(Qt::Key(key), modifiers);
    // Checked at once and again after 300 ms, so a single, immediate click passes and a late or
    // repeated one fails.
    QCOMPARE(form.clicked(), clicked);
    QTest::qWait(300);
    QCOMPARE(form.clicked(), clicked);
    // Neither row may pull the focus onto a control.
    QCOMPARE(form.focusName(), QStringLiteral("Stray"));
}

// Same shape as arrows_data, with the modifiers column in place of a cursor. "expected" lists the
// focus after each successive press, one name per press.
void KeyboardTest::tabOrder_data()
{
    QTest::addColumn<QString>("checkedRadio");
    QTest::addColumn<Names>("disabled");
    QTest::addColumn<Names>("hidden");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Names>("expected");

    // Checked before activation in every row.
    const QString mandelbrot = QStringLiteral("mandelbrotMode");
    // The stops with mandelbrotMode checked, from panLeftButton: the boxes
    // but the limit box are not stops, nor the other two modes while
    // unchecked, nor the progress bar.
    // Sixteen of them, so the sixteenth press is back at panLeftButton.
    const Names forward = {"panRightButton",  "panUpButton",  "panDownButton",   "zoomOutButton",
                           "zoomInButton",  "resetViewButton",  "drawButton",   "raiseLimitButton",
                           "mandelbrotMode", "lowerLimitButton", "detailSwitch", "keepSwitch",
                           "limitBox",    "saveButton", "newColorButton",  "panLeftButton"};
    // The forward list read the other way round, also ending back at panLeftButton after sixteen
    // presses.
    const Names backward = {"newColorButton", "saveButton", "limitBox",    "keepSwitch",
                            "detailSwitch", "lowerLimitButton", "mandelbrotMode", "raiseLimitButton",
                            "drawButton",  "resetViewButton",  "zoomInButton",  "zoomOutButton",
                            "panDownButton",  "panUpButton",  "panRightButton",  "panLeftButton"};
    // Backtab rows always send Key_Backtab together with Shift.
    const int tab = Qt::Key_Tab;
    const int backtab = Qt::Key_Backtab;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;

    // Sixteen Tab presses from panLeftButton must visit every stop once and come back to it.
    QTest::newRow("Tab round the window")
        << mandelbrot << Names() << Names() << "panLeftButton" << tab << none << forward;
    // Sixteen Backtab presses, the same loop in reverse.
    QTest::newRow("Backtab round the window")
        << mandelbrot << Names() << Names() << "panLeftButton" << backtab << shift << backward;
    // Tab with Shift moves backwards like Backtab: from limitBox, skipping colorBox and the
    // unchecked juliaMode.
    QTest::newRow("Shift+Tab goes back")
        << mandelbrot << Names() << Names() << "limitBox" << tab << shift
        << Names{"keepSwitch", "detailSwitch", "lowerLimitButton"};
    // With exponentialMode checked, mandelbrotMode drops out of the chain and exponentialMode
    // comes between keepSwitch and limitBox.
    QTest::newRow("checked exponentialMode is the group's stop")
        << "exponentialMode" << Names() << Names() << "drawButton" << tab << none
        << Names{"raiseLimitButton", "lowerLimitButton", "detailSwitch", "keepSwitch", "exponentialMode", "limitBox"};
    // juliaMode checked, going backwards: lowerLimitButton, then juliaMode, then past the
    // unchecked mandelbrotMode to raiseLimitButton.
    QTest::newRow("checked juliaMode is the group's stop")
        << "juliaMode" << Names() << Names() << "lowerLimitButton" << backtab << shift
        << Names{"juliaMode", "raiseLimitButton", "drawButton"};
    // From limitBox, a disabled saveButton is passed over, and the next press wraps to
    // panLeftButton.
    QTest::newRow("disabled Save skipped")
        << mandelbrot << Names{"saveButton"} << Names() << "limitBox" << tab << none
        << Names{"newColorButton", "panLeftButton"};
    // Backwards over the disabled saveButton, then past the unchecked exponentialMode to
    // keepSwitch.
    QTest::newRow("disabled Save skipped backwards")
        << mandelbrot << Names{"saveButton"} << Names() << "newColorButton" << backtab << shift
        << Names{"limitBox", "keepSwitch"};
    // A hidden panRightButton is passed over in one press.
    QTest::newRow("hidden button skipped")
        << mandelbrot << Names() << Names{"panRightButton"} << "panLeftButton" << tab << none << Names{"panUpButton"};
    // From the window, Tab starts at panLeftButton, since xBox, yBox and widthBox are not stops.
    QTest::newRow("nothing focused, Tab to the first stop")
        << mandelbrot << Names() << Names() << "" << tab << none << Names{"panLeftButton", "panRightButton"};
    // From the window, Backtab starts at the last stop, newColorButton.
    QTest::newRow("nothing focused, Backtab to the last stop")
        << mandelbrot << Names() << Names() << "" << backtab << shift << Names{"newColorButton", "saveButton"};
    // An edit that is not a stop still has its place in the order.
    QTest::newRow("from yBox forward")
        << mandelbrot << Names() << Names() << "yBox" << tab << none << Names{"panLeftButton"};
    // Backtab from xBox, the first control, wraps to newColorButton.
    QTest::newRow("from xBox back wraps")
        << mandelbrot << Names() << Names() << "xBox" << backtab << shift << Names{"newColorButton"};
    // colorBox lies between lowerLimitButton and detailSwitch in the order, so Tab from it goes to
    // detailSwitch.
    QTest::newRow("from colorBox forward")
        << mandelbrot << Names() << Names() << "colorBox" << tab << none << Names{"detailSwitch"};
    // Backwards from colorBox, the unchecked juliaMode is passed over.
    QTest::newRow("from colorBox back")
        << mandelbrot << Names() << Names() << "colorBox" << backtab << shift << Names{"lowerLimitButton"};
    // juliaMode can hold the focus through setFocus even though it is no stop; Tab still leaves it
    // for the next stop.
    QTest::newRow("from a focused unchecked radio")
        << mandelbrot << Names() << Names() << "juliaMode" << tab << none << Names{"lowerLimitButton"};
}

// Presses the key once per expected name and checks the focus after each press, so the first wrong
// stop names itself.
void KeyboardTest::tabOrder()
{
    QFETCH(QString, checkedRadio);
    QFETCH(Names, disabled);
    QFETCH(Names, hidden);
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Names, expected);

    Form form;
    // Auto-exclusivity unchecks mandelbrotMode whenever another radio is chosen.
    form.control<QRadioButton>(checkedRadio)->setChecked(true);
    // Plain setEnabled, applied before the focus is placed: these rows test skipping, not losing
    // the focus.
    for (const QString &name : disabled)
        form.control(name)->setEnabled(false);
    for (const QString &name : hidden)
        form.control(name)->hide();
    QVERIFY(form.activate());
    form.focus(start);
    QCOMPARE(form.focusName(), start);

    for (const QString &next : expected) {
        form.press(Qt::Key(key), modifiers);
        QCOMPARE(form.focusName(), next);
    }
    // Tab moves the focus only: nothing may be clicked.
    QCOMPARE(form.clicked(), QString());
    // Stepping across the radio group must not move the check.
    QCOMPARE(form.control<QRadioButton>(checkedRadio)->isChecked(), true);
}

// Columns: the checked radio, controls to disable and to hide, the start focus, the arrow key, the
// expected focus and checked string, and the edit's cursor position.
void KeyboardTest::arrows_data()
{
    QTest::addColumn<QString>("checkedRadio");
    QTest::addColumn<Names>("disabled");
    QTest::addColumn<Names>("hidden");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<int>("cursor");

    const QString mandelbrot = QStringLiteral("mandelbrotMode");
    // The key is an int column; these cast values keep the rows short.
    const int up = Qt::Key_Up;
    const int down = Qt::Key_Down;
    const int left = Qt::Key_Left;
    const int right = Qt::Key_Right;
    // -1: the row has no edit whose cursor matters.
    const int any = -1;

    // viewPanel: xBox yBox widthBox panLeftButton panRightButton panUpButton panDownButton zoomOutButton
    // zoomInButton resetViewButton drawButton.
    QTest::newRow("Down to the next button")
        << mandelbrot << Names() << Names() << "panLeftButton" << down << "panRightButton" << mandelbrot << any;
    // Right moves the same way as Down.
    QTest::newRow("Right is Down")
        << mandelbrot << Names() << Names() << "panLeftButton" << right << "panRightButton" << mandelbrot << any;
    // Arrows pass over every shown, enabled control of the panel, edits that are no tab stop
    // included: Up from panLeftButton lands on widthBox.
    QTest::newRow("Up reaches an edit that is no tab stop")
        << mandelbrot << Names() << Names() << "panLeftButton" << up << "widthBox" << mandelbrot << any;
    // Left moves the same way as Up.
    QTest::newRow("Left is Up")
        << mandelbrot << Names() << Names() << "panLeftButton" << left << "widthBox" << mandelbrot << any;
    // Down from the panel's last control wraps to its first, xBox.
    QTest::newRow("Down wraps from the last to the first")
        << mandelbrot << Names() << Names() << "drawButton" << down << "xBox" << mandelbrot << any;
    // From panDownButton, Up passes over the disabled panUpButton to panRightButton.
    QTest::newRow("disabled skipped")
        << mandelbrot << Names{"panUpButton"} << Names() << "panDownButton" << up << "panRightButton" << mandelbrot << any;
    // From drawButton, Down wraps past the hidden xBox to yBox.
    QTest::newRow("hidden skipped while wrapping")
        << mandelbrot << Names() << Names{"xBox"} << "drawButton" << down << "yBox" << mandelbrot << any;

    // settingsPanel: raiseLimitButton mandelbrotMode juliaMode lowerLimitButton colorBox detailSwitch
    // keepSwitch exponentialMode. A radio reached by an arrow gets checked.
    QTest::newRow("onto a radio checks it")
        << "juliaMode" << Names() << Names() << "raiseLimitButton" << down << "mandelbrotMode" << mandelbrot
        << any;
    // Down from one radio to the next moves the check along with the focus: juliaMode becomes the
    // only checked one.
    QTest::newRow("radio to radio")
        << mandelbrot << Names() << Names() << "mandelbrotMode" << down << "juliaMode"
        << "juliaMode" << any;
    // Up from raiseLimitButton, the panel's first control, wraps to its last, exponentialMode, and
    // checks it.
    QTest::newRow("Up wraps onto the last radio")
        << mandelbrot << Names() << Names() << "raiseLimitButton" << up << "exponentialMode" << "exponentialMode"
        << any;
    // Down wraps to the panel's first control, raiseLimitButton, never out to the progress bar or
    // limitBox. The check stays on exponentialMode.
    QTest::newRow("a radio stays in its panel")
        << "exponentialMode" << Names() << Names() << "exponentialMode" << down << "raiseLimitButton"
        << "exponentialMode" << any;
    // Moving from a check box onto another one toggles neither.
    QTest::newRow("check box not toggled")
        << mandelbrot << Names() << Names() << "detailSwitch" << down << "keepSwitch" << mandelbrot << any;
    // Up from detailSwitch reaches colorBox, the click-focus edit before it.
    QTest::newRow("check box Up to an edit")
        << mandelbrot << Names() << Names() << "detailSwitch" << up << "colorBox" << mandelbrot << any;

    // limitPanel: limitBox saveButton newColorButton.
    QTest::newRow("limitPanel wraps to its edit")
        << mandelbrot << Names() << Names() << "newColorButton" << right << "limitBox" << mandelbrot << any;

    // Every edit holds "abc" with the cursor after the 'a'.
    QTest::newRow("edit keeps Right")
        << mandelbrot << Names() << Names() << "yBox" << right << "yBox" << mandelbrot << 2;
    // From cursor 1, Left moves the cursor to 0 and the focus stays in the edit.
    QTest::newRow("edit keeps Left")
        << mandelbrot << Names() << Names() << "limitBox" << left << "limitBox" << mandelbrot << 0;
    // Down is taken by the edit: the focus stays and the cursor stays at 1.
    QTest::newRow("edit keeps Down")
        << mandelbrot << Names() << Names() << "colorBox" << down << "colorBox" << mandelbrot << 1;
    // Up is taken the same way.
    QTest::newRow("edit keeps Up")
        << mandelbrot << Names() << Names() << "xBox" << up << "xBox" << mandelbrot << 1;

    // From the window itself, an arrow focuses nothing.
    QTest::newRow("nothing focused, nothing moves")
        << mandelbrot << Names() << Names() << "" << down << "" << mandelbrot << any;
}

// Presses a single arrow key, then compares the focus, the checked buttons, the edit's cursor and
// every edit's text.
void KeyboardTest::arrows()
{
    QFETCH(QString, checkedRadio);
    QFETCH(Names, disabled);
    QFETCH(Names, hidden);
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, focusAfter);
    QFETCH(QString, checked);
    QFETCH(int, cursor);

    Form form;
    form.control<QRadioButton>(checkedRadio)->setChecked(true);
    // Every edit gets "abc" with the cursor at 1 before anything is focused, so the cursor column
    // has a known start.
    for (QLineEdit *edit : form.window.findChildren<QLineEdit *>()) {
        edit->setText(QStringLiteral("abc"));
        edit->setCursorPosition(1);
    }
    for (const QString &name : disabled)
        form.control(name)->setEnabled(false);
    for (const QString &name : hidden)
        form.control(name)->hide();
    QVERIFY(form.activate());
    form.focus(start);
    QCOMPARE(form.focusName(), start);

    form.press(Qt::Key(key));
    QCOMPARE(form.focusName(), focusAfter);
    QCOMPARE(form.checked(), checked);
    // -1 marks rows where the focus ends outside an edit and no cursor is compared.
    if (cursor != -1)
        QCOMPARE(form.control<QLineEdit>(focusAfter)->cursorPosition(), cursor);
    // No arrow may change any edit's text, whatever it moved or checked.
    QCOMPARE(form.typed(), QStringLiteral("xBox=abc,yBox=abc,widthBox=abc,colorBox=abc,limitBox=abc"));
}

// Runs each slot, and each row of its data table, in order.
QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
