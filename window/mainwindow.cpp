#include "mainwindow.h"

#include "accessiblenames.h"
#include "applicationtitle.h"
#include "errorbox.h"
#include "errortexts.h"
#include "floatingpointerror.h"
#include "keptimage.h"
#include "keyboard.h"
#include "numbertext.h"
#include "paceddisplay.h"
#include "paintbox.h"
#include "picturemouse.h"
#include "pngview.h"
#include "render.h"
#include "savedialog.h"
#include "saveerror.h"
#include "savepicture.h"
#include "screencolor.h"
#include "viewfiledrop.h"
#include "windowbuilder.h"
#include "windowdescription.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShortcut>

#include <cerrno>
#include <ctime>
#include <exception>
#include <new>

namespace {

#include "dedarezava_icon.xpm"

} // namespace

MainWindow::MainWindow(QWidget *parent, const RenderOptions &renderOptions)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      renderOptions_(renderOptions), decimalSeparator_(systemDecimalSeparator())
{
    const BuiltWindow built = buildMainWindow(*this);
    takeControls(built);
    // The window has the system's window colour, taken from the same table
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
        {{{label("xLabel"), xBox_},
          {label("yLabel"), yBox_},
          {label("widthLabel"), widthBox_},
          {label("colorLabel"), colorBox_},
          {label("limitLabel"), limitBox_}}},
        paintBox_, keptImage_, progressBar_, viewPanel_, settingsPanel_, limitPanel_});
    display_ = std::make_unique<PacedDisplay>(PacedDisplay::Controls{
        paintBox_, keptImage_, progressBar_, drawButton_, keyboard_});
    connectCommands();
    connectMouse();
    connect(new ViewFileDrop(this), &ViewFileDrop::dropped, this, &MainWindow::openViewLater);
    tellValues();
    showSaveState();
    modeButtons_[0]->setChecked(true);
    drawButton_->setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::takeControls(const BuiltWindow &built)
{
    keyboard_ = new Keyboard(this, built.tabOrder);
    const auto find = [&]<typename T>(T *&member, const char *name) {
        member = qobject_cast<T *>(built.byName.value(QString::fromUtf8(name)));
        Q_ASSERT(member);
    };
    find(keptImage_, "keptImage");
    find(paintBox_, "paintBox");
    find(progressBar_, "progressBar");
    find(viewPanel_, "viewPanel");
    find(settingsPanel_, "settingsPanel");
    find(limitPanel_, "limitPanel");
    find(xBox_, "xBox");
    find(yBox_, "yBox");
    find(widthBox_, "widthBox");
    find(colorBox_, "colorBox");
    find(limitBox_, "limitBox");
    find(drawButton_, "drawButton");
    find(panLeftButton_, "panLeftButton");
    find(panRightButton_, "panRightButton");
    find(panUpButton_, "panUpButton");
    find(panDownButton_, "panDownButton");
    find(zoomOutButton_, "zoomOutButton");
    find(zoomInButton_, "zoomInButton");
    find(resetViewButton_, "resetViewButton");
    find(newColorButton_, "newColorButton");
    find(saveButton_, "saveButton");
    find(raiseLimitButton_, "raiseLimitButton");
    find(lowerLimitButton_, "lowerLimitButton");
    find(detailSwitch_, "detailSwitch");
    find(keepSwitch_, "keepSwitch");
    for (std::size_t m = 0; m < std::size(kRenderModes); ++m)
        find(modeButtons_[m], modeButtonName(kRenderModes[m]));
}

void MainWindow::connectCommands()
{
    const std::pair<QAbstractButton *, void (MainWindow::*)()> commands[] = {
        {drawButton_, &MainWindow::draw},
        {panLeftButton_, &MainWindow::panLeft},
        {panRightButton_, &MainWindow::panRight},
        {panUpButton_, &MainWindow::panUp},
        {panDownButton_, &MainWindow::panDown},
        {zoomOutButton_, &MainWindow::zoomOut},
        {zoomInButton_, &MainWindow::zoomIn},
        {resetViewButton_, &MainWindow::resetView},
        {newColorButton_, &MainWindow::newColor},
        {saveButton_, &MainWindow::save},
        {raiseLimitButton_, &MainWindow::raiseLimit},
        {lowerLimitButton_, &MainWindow::lowerLimit},
        {keepSwitch_, &MainWindow::keepSwitchClicked},
    };
    for (const auto &[button, command] : commands)
        connect(button, &QAbstractButton::clicked, this, [this, c = command] { runCommand(c); });
}

QFileDialog *MainWindow::saveDialog()
{
    if (!saveDialog_) {
        saveDialog_ = new SaveDialog(this);
        saveDialog_->setObjectName(QStringLiteral("saveDialog"));
    }
    return saveDialog_;
}

std::optional<QString> MainWindow::runSaveDialog(const QString &name)
{
    QFileDialog *dialog = saveDialog();
    // The first name has no folder: it is the current one.
    if (QFileInfo(name).isRelative())
        dialog->setDirectory(QDir::currentPath());
    dialog->selectFile(name);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

// An error ends its command where it was raised; the state reached so far
// stays and the program goes on.
void MainWindow::runCommand(void (MainWindow::*command)())
{
    runCommand(std::function<void()>([this, command] { (this->*command)(); }));
}

// Commands run one at a time. A render lets the window system in between
// its frames, and with it whatever else may click a button (a timer, an
// assistive technology's press): such a click waits for the render, as a
// key pressed meanwhile waits in the queue.
void MainWindow::runInTurn(std::function<void()> work)
{
    inTurn_.push_back(std::move(work));
    if (inTurn_.size() > 1)
        return;
    while (!inTurn_.empty()) {
        inTurn_.front()();
        inTurn_.pop_front();
    }
}

// The same for any work: the mouse's commands carry where they act.
void MainWindow::runCommand(std::function<void()> command)
{
    runInTurn([this, command = std::move(command)] {
        try {
            command();
        } catch (const FloatingPointError &error) {
            reportError(floatingPointText(error));
        } catch (const std::bad_alloc &) {
            reportError(outOfMemoryText());
        } catch (const std::exception &error) {
            reportError(QString::fromUtf8(error.what()));
        }
    });
}

void MainWindow::connectMouse()
{
    mouse_ = new PictureMouse(paintBox_, this);
    paintBox_->setFocusPolicy(Qt::ClickFocus);  // for the Menu key; not a tab stop
    connect(mouse_, &PictureMouse::wheeled, this, [this](int notches, QPointF at) {
        // Notches that come faster than they are drawn are drawn together.
        pendingNotches_ += notches;
        pendingWheelAt_ = at;
        if (wheelQueued_)
            return;
        wheelQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                wheelQueued_ = false;
                const int notches = std::exchange(pendingNotches_, 0);
                const QPointF at = pendingWheelAt_;
                if (notches != 0)
                    runCommand([this, notches, at] { wheelAt(notches, at); });
            },
            Qt::QueuedConnection);
    });
    connect(mouse_, &PictureMouse::dragging, paintBox_, &PaintBox::setOffset);
    connect(mouse_, &PictureMouse::dragged, this,
            [this](QPointF by) { runCommand([this, by] { dragBy(by); }); });
    connect(mouse_, &PictureMouse::menuAsked, this, &MainWindow::showPictureMenu);
    connect(mouse_, &PictureMouse::backAsked, this, [this] { runCommand(&MainWindow::goBack); });
    connect(mouse_, &PictureMouse::forwardAsked, this,
            [this] { runCommand(&MainWindow::goForward); });

    // An edit box keeps Ctrl+C for its text: it takes the key before any
    // shortcut of the window's.
    const auto shortcut = [this](const QKeySequence &keys, void (MainWindow::*command)()) {
        auto *made = new QShortcut(keys, this);
        connect(made, &QShortcut::activated, this, [this, command] { runCommand(command); });
    };
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Left), &MainWindow::goBack);
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Right), &MainWindow::goForward);
    shortcut(QKeySequence::Copy, &MainWindow::copyPicture);
}

void MainWindow::showPictureMenu(QPoint globalAt, QPointF at)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pictureMenu"));
    const auto add = [&](const char *caption, std::function<void()> command,
                         const QKeySequence &keys = {}, bool enabled = true) {
        QAction *action = menu.addAction(QString::fromUtf8(caption));
        action->setShortcut(keys);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this,
                [this, command = std::move(command)] { runCommand(command); });
    };
    add("ここを拡大(&+)", [this, at] { wheelAt(1, at); });
    add("ここを縮小(&-)", [this, at] { wheelAt(-1, at); });
    add("ここを中心に(&M)", [this, at] { centreAt(at); });
    menu.addSeparator();
    add("戻る(&B)", [this] { goBack(); }, QKeySequence(Qt::ALT | Qt::Key_Left),
        history_.canGoBack());
    add("進む(&F)", [this] { goForward(); }, QKeySequence(Qt::ALT | Qt::Key_Right),
        history_.canGoForward());
    menu.addSeparator();
    add("画像をコピー(&C)", [this] { copyPicture(); }, QKeySequence::Copy, drawnOnce_);
    menu.exec(globalAt);
}

RenderMode MainWindow::selectedMode() const
{
    for (std::size_t m = 0; m < std::size(kRenderModes); ++m)
        if (modeButtons_[m]->isChecked())
            return kRenderModes[m];
    // One button of the group is always checked, from the start on.
    return kRenderModes[0];
}

QString MainWindow::text(double value) const
{
    return numberText(value, decimalSeparator_);
}

// A newly set text shows from its first character, as in a native edit
// control: a long number keeps its sign and leading digits in view.
void MainWindow::showText(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    edit->setCursorPosition(0);
}

void MainWindow::showValue(QLineEdit *edit, const QString &text)
{
    showText(edit, text);
    tellValue(edit, text);
}

// The value whole where it always holds: typed text changes nothing, and a
// long number does not fit its box.
void MainWindow::tellValue(QLineEdit *edit, const QString &text)
{
    edit->setToolTip(QString::fromUtf8("描画に使う値: %1").arg(text));
    edit->setAccessibleDescription(edit->toolTip());
}

// At start-up the boxes keep the window's own texts ("0.0" for y).
void MainWindow::tellValues()
{
    tellValue(xBox_, text(params_.x));
    tellValue(yBox_, text(params_.y));
    tellValue(widthBox_, text(params_.w));
    tellValue(limitBox_, numberText(params_.iterationLimit));
    tellValue(colorBox_, numberText(params_.colorNumber));
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange) {
        decimalSeparator_ = systemDecimalSeparator();
        tellValues();
    }
    QWidget::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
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

void MainWindow::draw()
{
    const RenderSwitches switches{selectedMode(), detailSwitch_->isChecked()};
    history_.drawn({params_, switches.mode});
    drawnOnce_ = true;
    const bool keep = keepSwitch_->isChecked();
    describePicture(*paintBox_, *keptImage_, params_, switches, keep);
    rendering_ = true;
    const auto rendered = qScopeGuard([this] { rendering_ = false; });
    display_->beginRender(keep);
    try {
        runRender(params_, switches, *display_, renderOptions_);
    } catch (...) {
        // What was drawn stays, Save as it was; Draw must come back or the
        // program is stuck.
        display_->endRender();
        throw;
    }
    if (keep)
        keptPictureSavable_ = true;
    showSaveState();
    display_->endRender();
}

void MainWindow::panLeft()
{
    ::panLeft(params_);
    showValue(xBox_, text(params_.x));
}

void MainWindow::panRight()
{
    ::panRight(params_);
    showValue(xBox_, text(params_.x));
}

void MainWindow::panUp()
{
    ::panUp(params_);
    showValue(yBox_, text(params_.y));
}

void MainWindow::panDown()
{
    ::panDown(params_);
    showValue(yBox_, text(params_.y));
}

void MainWindow::zoomOut()
{
    ::zoomOut(params_);
    showValue(widthBox_, text(params_.w));
}

void MainWindow::zoomIn()
{
    ::zoomIn(params_);
    showValue(widthBox_, text(params_.w));
}

void MainWindow::resetView()
{
    ::resetView(params_, selectedMode());
    showValue(xBox_, text(params_.x));
    showValue(yBox_, text(params_.y));
    showValue(widthBox_, text(params_.w));
    showValue(limitBox_, numberText(params_.iterationLimit));
}

void MainWindow::newColor()
{
    ::newColor(params_, currentTimeSeconds());
    showValue(colorBox_, numberText(params_.colorNumber));
}

void MainWindow::raiseLimit()
{
    ::raiseLimit(params_);
    showValue(limitBox_, numberText(params_.iterationLimit));
}

void MainWindow::lowerLimit()
{
    ::lowerLimit(params_);
    showValue(limitBox_, numberText(params_.iterationLimit));
}

void MainWindow::save()
{
    const std::optional<QString> path = askSaveFileName(saveFileName_);
    if (!path)
        return;
    saveFileName_ = *path;
    try {
        savePicture(keptImage_->picture(), *path);
    } catch (const SaveError &error) {
        reportError(saveFailureText(error));
    } catch (const std::bad_alloc &) {
        // The picture's file is made in memory first; nothing on disk changed.
        reportError(saveFailureText(SaveError::writeFailed(ENOMEM)));
    }
}

// Turning the switch off makes the kept picture stale for saving; turning
// it on again waits for the next render.
void MainWindow::keepSwitchClicked()
{
    if (!keepSwitch_->isChecked())
        keptPictureSavable_ = false;
    showSaveState();
}

void MainWindow::showSaveState()
{
    saveButton_->setEnabled(keptPictureSavable_);
}

void MainWindow::showView()
{
    showValue(xBox_, text(params_.x));
    showValue(yBox_, text(params_.y));
    showValue(widthBox_, text(params_.w));
    showValue(limitBox_, numberText(params_.iterationLimit));
    showValue(colorBox_, numberText(params_.colorNumber));
}

void MainWindow::wheelAt(int notches, QPointF at)
{
    const RenderMode mode = selectedMode();
    // One notch at a time, each by the zoom commands' rule: an overflow
    // stops at the last view that fits, which the boxes show.
    try {
        for (int n = 0; n < notches; ++n)
            ::zoomInAt(params_, mode, at.x(), at.y());
        for (int n = 0; n > notches; --n)
            ::zoomOutAt(params_, mode, at.x(), at.y());
    } catch (...) {
        showView();
        throw;
    }
    showView();
    draw();
}

void MainWindow::dragBy(QPointF by)
{
    ::dragBy(params_, by.x(), by.y());
    showView();
    draw();
}

void MainWindow::centreAt(QPointF at)
{
    ::dragBy(params_, kPictureCentre - at.x(), kPictureCentre - at.y());
    showView();
    draw();
}

void MainWindow::selectMode(RenderMode mode)
{
    for (std::size_t m = 0; m < std::size(kRenderModes); ++m)
        if (kRenderModes[m] == mode)
            modeButtons_[m]->setChecked(true);
}

void MainWindow::restore(const ViewHistory::View &view)
{
    params_ = view.params;
    selectMode(view.mode);
    showView();
    draw();
}

void MainWindow::goBack()
{
    if (const std::optional<ViewHistory::View> view = history_.back())
        restore(*view);
}

void MainWindow::goForward()
{
    if (const std::optional<ViewHistory::View> view = history_.forward())
        restore(*view);
}

void MainWindow::copyPicture()
{
    if (!drawnOnce_)
        return;
    QGuiApplication::clipboard()->setImage(paintBox_->pixels().convertToFormat(QImage::Format_RGB32));
}

void MainWindow::openView(const QByteArray &path)
{
    const ViewReading reading = readViewFromPng(path.constData());
    if (!reading.ok()) {
        reportError(viewReadingText(path, reading));
        return;
    }
    // The file's size and supersampling are the command line's: the
    // window's picture stays its own.
    params_ = reading.view.params;
    selectMode(reading.view.switches.mode);
    detailSwitch_->setChecked(reading.view.switches.detailed);
    showView();
    draw();
}

void MainWindow::openViewLater(const QByteArray &path)
{
    QMetaObject::invokeMethod(
        this, [this, path] { runCommand([this, path] { openView(path); }); },
        Qt::QueuedConnection);
}
