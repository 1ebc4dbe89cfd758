#include "mainwindow.h"

#include "accessiblenames.h"
#include "applicationtitle.h"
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

#include <QAbstractButton>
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

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      decimalSeparator_(systemDecimalSeparator())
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
        {{{label("xLabel"), xBox},
          {label("yLabel"), yBox},
          {label("widthLabel"), widthBox},
          {label("colorLabel"), colorBox},
          {label("limitLabel"), limitBox}}},
        paintBox, keptImage, progressBar, viewPanel, settingsPanel, limitPanel});
    display_ = std::make_unique<PacedDisplay>(PacedDisplay::Controls{
        paintBox, keptImage, progressBar, drawButton, keyboard_});
    connectCommands();
    tellValues();
    showSaveState();
    mandelbrotButton->setChecked(true);
    drawButton->setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::takeControls(const BuiltWindow &built)
{
    keyboard_ = new Keyboard(this, built.tabOrder);
    const auto find = [&]<typename T>(T *&member, const char *name) {
        member = qobject_cast<T *>(built.byName.value(QString::fromUtf8(name)));
        Q_ASSERT(member);
    };
    find(keptImage, "keptImage");
    find(paintBox, "paintBox");
    find(progressBar, "progressBar");
    find(viewPanel, "viewPanel");
    find(settingsPanel, "settingsPanel");
    find(limitPanel, "limitPanel");
    find(xBox, "xBox");
    find(yBox, "yBox");
    find(widthBox, "widthBox");
    find(colorBox, "colorBox");
    find(limitBox, "limitBox");
    find(drawButton, "drawButton");
    find(panLeftButton, "panLeftButton");
    find(panRightButton, "panRightButton");
    find(panUpButton, "panUpButton");
    find(panDownButton, "panDownButton");
    find(zoomOutButton, "zoomOutButton");
    find(zoomInButton, "zoomInButton");
    find(resetViewButton, "resetViewButton");
    find(newColorButton, "newColorButton");
    find(saveButton, "saveButton");
    find(raiseLimitButton, "raiseLimitButton");
    find(lowerLimitButton, "lowerLimitButton");
    find(detailSwitch, "detailSwitch");
    find(keepSwitch, "keepSwitch");
    find(mandelbrotButton, "mandelbrotButton");
    find(juliaButton, "juliaButton");
    find(exponentialButton, "exponentialButton");
}

void MainWindow::connectCommands()
{
    const std::pair<QAbstractButton *, void (MainWindow::*)()> commands[] = {
        {drawButton, &MainWindow::draw},
        {panLeftButton, &MainWindow::panLeft},
        {panRightButton, &MainWindow::panRight},
        {panUpButton, &MainWindow::panUp},
        {panDownButton, &MainWindow::panDown},
        {zoomOutButton, &MainWindow::zoomOut},
        {zoomInButton, &MainWindow::zoomIn},
        {resetViewButton, &MainWindow::resetView},
        {newColorButton, &MainWindow::newColor},
        {saveButton, &MainWindow::save},
        {raiseLimitButton, &MainWindow::raiseLimit},
        {lowerLimitButton, &MainWindow::lowerLimit},
        {keepSwitch, &MainWindow::keepSwitchClicked},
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
    runInTurn([this, command] {
        try {
            (this->*command)();
        } catch (const std::exception &error) {
            reportError(QString::fromUtf8(error.what()));
        }
    });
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

RenderMode MainWindow::selectedMode() const
{
    if (mandelbrotButton->isChecked())
        return RenderMode::Mandelbrot;
    if (juliaButton->isChecked())
        return RenderMode::Julia;
    return RenderMode::Exponential;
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
    tellValue(xBox, text(params_.x));
    tellValue(yBox, text(params_.y));
    tellValue(widthBox, text(params_.w));
    tellValue(limitBox, numberText(params_.iterationLimit));
    tellValue(colorBox, numberText(params_.colorNumber));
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
    const RenderSwitches switches{selectedMode(), detailSwitch->isChecked()};
    const bool keep = keepSwitch->isChecked();
    describePicture(*paintBox, *keptImage, params_, switches, keep);
    rendering_ = true;
    const auto rendered = qScopeGuard([this] { rendering_ = false; });
    display_->beginRender(keep);
    try {
        runRender(params_, switches, *display_);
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
    showValue(xBox, text(params_.x));
}

void MainWindow::panRight()
{
    ::panRight(params_);
    showValue(xBox, text(params_.x));
}

void MainWindow::panUp()
{
    ::panUp(params_);
    showValue(yBox, text(params_.y));
}

void MainWindow::panDown()
{
    ::panDown(params_);
    showValue(yBox, text(params_.y));
}

void MainWindow::zoomOut()
{
    ::zoomOut(params_);
    showValue(widthBox, text(params_.w));
}

void MainWindow::zoomIn()
{
    ::zoomIn(params_);
    showValue(widthBox, text(params_.w));
}

void MainWindow::resetView()
{
    ::resetView(params_, selectedMode());
    showValue(xBox, text(params_.x));
    showValue(yBox, text(params_.y));
    showValue(widthBox, text(params_.w));
    showValue(limitBox, numberText(params_.iterationLimit));
}

void MainWindow::newColor()
{
    ::newColor(params_, currentTimeSeconds());
    showValue(colorBox, numberText(params_.colorNumber));
}

void MainWindow::raiseLimit()
{
    ::raiseLimit(params_);
    showValue(limitBox, numberText(params_.iterationLimit));
}

void MainWindow::lowerLimit()
{
    ::lowerLimit(params_);
    showValue(limitBox, numberText(params_.iterationLimit));
}

void MainWindow::save()
{
    const std::optional<QString> path = askSaveFileName(saveFileName_);
    if (!path)
        return;
    saveFileName_ = *path;
    savePicture(keptImage->picture(), *path);
}

// Turning the switch off makes the kept picture stale for saving; turning
// it on again waits for the next render.
void MainWindow::keepSwitchClicked()
{
    if (!keepSwitch->isChecked())
        keptPictureSavable_ = false;
    showSaveState();
}

void MainWindow::showSaveState()
{
    saveButton->setEnabled(keptPictureSavable_);
}
