#include "tform1.h"

#include "accessiblenames.h"
#include "errorbox.h"
#include "keptimage.h"
#include "keyboard.h"
#include "numbertext.h"
#include "paceddisplay.h"
#include "paintbox.h"
#include "render.h"
#include "savedialog.h"
#include "savepicture.h"
#include "screencolor.h"
#include "windowbuilder.h"
#include "windowdescription.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

#include <ctime>
#include <exception>

namespace {

#include "dedarezava_icon.xpm"

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      decimalSeparator_(systemDecimalSeparator())
{
    const BuiltWindow built = buildForm1(*this);
    takeControls(built);
    // The form has the system's window colour, taken from the same table
    // the render uses, so the margins and the empty picture agree with it;
    // the panels keep the button face.
    const auto windowColor = static_cast<TColor>(0x80000000u | kWindowSystemColor);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(screenColor(windowColor)));
    setPalette(palette);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    setWindowIcon(QIcon(QPixmap(dedarezava_icon)));
    // The desktop's task bar and task switcher show the application's title.
    setWindowIconText(QString::fromUtf8(kApplicationTitle));

    reportError = [this](const QString &message) { showErrorBox(this, message); };
    currentTimeSeconds = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    askSaveFileName = [this](const QString &name) { return runSaveDialog(name); };

    const auto label = [&](const char *name) {
        return qobject_cast<QLabel *>(built.byName.value(QString::fromUtf8(name)));
    };
    nameControlsForAssistiveTechnology(AccessibleControls{
        {{{label("Label1"), Edit1},
          {label("Label2"), Edit2},
          {label("Label3"), Edit3},
          {label("Label4"), Edit4},
          {label("Label5"), Edit5}}},
        PaintBox1, Image1, ProgressBar1, Panel1, Panel2, Panel3});
    display_ = std::make_unique<PacedDisplay>(PacedDisplay::Controls{
        PaintBox1, Image1, ProgressBar1, Button1, Button10, keyboard_});
    connectHandlers();
    Button10->setEnabled(false);
    RadioButton1->setChecked(true);
    Button1->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::takeControls(const BuiltWindow &built)
{
    keyboard_ = new Keyboard(this, built.tabOrder);
    const auto find = [&]<typename T>(T *&member, const char *name) {
        member = qobject_cast<T *>(built.byName.value(QString::fromUtf8(name)));
        Q_ASSERT(member);
    };
    find(Image1, "Image1");
    find(PaintBox1, "PaintBox1");
    find(ProgressBar1, "ProgressBar1");
    find(Panel1, "Panel1");
    find(Panel2, "Panel2");
    find(Panel3, "Panel3");
    find(Edit1, "Edit1");
    find(Edit2, "Edit2");
    find(Edit3, "Edit3");
    find(Edit4, "Edit4");
    find(Edit5, "Edit5");
    find(Button1, "Button1");
    find(Button2, "Button2");
    find(Button3, "Button3");
    find(Button4, "Button4");
    find(Button5, "Button5");
    find(Button6, "Button6");
    find(Button7, "Button7");
    find(Button8, "Button8");
    find(Button9, "Button9");
    find(Button10, "Button10");
    find(Button11, "Button11");
    find(Button12, "Button12");
    find(CheckBox1, "CheckBox1");
    find(CheckBox2, "CheckBox2");
    find(RadioButton1, "RadioButton1");
    find(RadioButton2, "RadioButton2");
    find(RadioButton3, "RadioButton3");
}

void TForm1::connectHandlers()
{
    const std::pair<QPushButton *, void (TForm1::*)()> handlers[] = {
        {Button1, &TForm1::Button1Click},   {Button2, &TForm1::Button2Click},
        {Button3, &TForm1::Button3Click},   {Button4, &TForm1::Button4Click},
        {Button5, &TForm1::Button5Click},   {Button6, &TForm1::Button6Click},
        {Button7, &TForm1::Button7Click},   {Button8, &TForm1::Button8Click},
        {Button9, &TForm1::Button9Click},   {Button10, &TForm1::Button10Click},
        {Button11, &TForm1::Button11Click}, {Button12, &TForm1::Button12Click},
    };
    for (const auto &[button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, [this, h = handler] { runHandler(h); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { runHandler(&TForm1::CheckBox2Click); });
}

QFileDialog *TForm1::SaveDialog1()
{
    if (!saveDialog_) {
        saveDialog_ = new SaveDialog(this);
        saveDialog_->setObjectName(QStringLiteral("SaveDialog1"));
    }
    return saveDialog_;
}

std::optional<QString> TForm1::runSaveDialog(const QString &name)
{
    QFileDialog *dialog = SaveDialog1();
    // The first name has no folder: it is the current one.
    if (QFileInfo(name).isRelative())
        dialog->setDirectory(QDir::currentPath());
    dialog->selectFile(name);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

// An error ends its handler where it was raised; the state reached so far
// stays and the program goes on.
void TForm1::runHandler(void (TForm1::*handler)())
{
    runInTurn([this, handler] {
        try {
            (this->*handler)();
        } catch (const std::exception &error) {
            reportError(QString::fromUtf8(error.what()));
        }
    });
}

// Handlers run one at a time. A render lets the window system in between
// its frames, and with it whatever else may click a button (a timer, an
// assistive technology's press): such a click waits for the render, as a
// key pressed meanwhile waits in the queue.
void TForm1::runInTurn(std::function<void()> work)
{
    inTurn_.push_back(std::move(work));
    if (inTurn_.size() > 1)
        return;
    while (!inTurn_.empty()) {
        inTurn_.front()();
        inTurn_.pop_front();
    }
}

RenderMode TForm1::selectedMode() const
{
    if (RadioButton1->isChecked())
        return RenderMode::Mandelbrot;
    if (RadioButton2->isChecked())
        return RenderMode::Julia;
    return RenderMode::Exponential;
}

QString TForm1::text(double value) const
{
    return numberText(value, decimalSeparator_);
}

// A newly set text shows from its first character, as in a native edit
// control: a long number keeps its sign and leading digits in view.
void TForm1::showText(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    edit->setCursorPosition(0);
}

void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        decimalSeparator_ = systemDecimalSeparator();
    QWidget::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A close asked for during a render (a compositor's close button) ends
    // the program once the render has ended, as a close waiting in the queue
    // would; what else was waiting then is never handled.
    if (rendering_ && !inTurn_.empty()) {
        event->ignore();
        runInTurn([this] {
            if (close())
                inTurn_.erase(inTurn_.begin() + 1, inTurn_.end());
        });
        return;
    }
    QWidget::closeEvent(event);
}

void TForm1::Button1Click()
{
    const RenderSwitches switches{selectedMode(), CheckBox1->isChecked()};
    const bool keep = CheckBox2->isChecked();
    describePicture(*PaintBox1, *Image1, params_, switches, keep);
    rendering_ = true;
    const auto rendered = qScopeGuard([this] { rendering_ = false; });
    display_->beginRender(keep);
    try {
        runRender(params_, switches, *display_);
    } catch (...) {
        // What was drawn stays; Draw must come back or the program is stuck.
        display_->endRender();
        throw;
    }
    if (keep)
        Button10->setEnabled(true);
    display_->endRender();
}

void TForm1::Button2Click()
{
    panLeft(params_);
    showText(Edit1, text(params_.x));
}

void TForm1::Button3Click()
{
    panRight(params_);
    showText(Edit1, text(params_.x));
}

void TForm1::Button4Click()
{
    panUp(params_);
    showText(Edit2, text(params_.y));
}

void TForm1::Button5Click()
{
    panDown(params_);
    showText(Edit2, text(params_.y));
}

void TForm1::Button6Click()
{
    zoomOut(params_);
    showText(Edit3, text(params_.w));
}

void TForm1::Button7Click()
{
    zoomIn(params_);
    showText(Edit3, text(params_.w));
}

void TForm1::Button8Click()
{
    resetView(params_, selectedMode());
    showText(Edit1, text(params_.x));
    showText(Edit2, text(params_.y));
    showText(Edit3, text(params_.w));
    showText(Edit5, numberText(params_.iterationLimit));
}

void TForm1::Button9Click()
{
    newColor(params_, currentTimeSeconds());
    showText(Edit4, numberText(params_.colorNumber));
}

void TForm1::Button10Click()
{
    const std::optional<QString> path = askSaveFileName(saveFileName_);
    if (!path)
        return;
    saveFileName_ = *path;
    savePicture(Image1->picture(), *path);
}

void TForm1::CheckBox2Click()
{
    if (!CheckBox2->isChecked())
        Button10->setEnabled(false);
}

void TForm1::Button11Click()
{
    raiseLimit(params_);
    showText(Edit5, numberText(params_.iterationLimit));
}

void TForm1::Button12Click()
{
    lowerLimit(params_);
    showText(Edit5, numberText(params_.iterationLimit));
}
