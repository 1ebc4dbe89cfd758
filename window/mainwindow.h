#pragma once

#include "render.h"
#include "viewhistory.h"
#include "viewparameters.h"

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

class KeptImage;
class Keyboard;
class PacedDisplay;
class PaintBox;
class PictureMouse;
class QCheckBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class SaveDialog;
struct BuiltWindow;

// The main window. It owns its controls and forwards each command to the
// view commands, the render or saving, then shows what changed.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    // Every render runs with the options given.
    explicit MainWindow(QWidget *parent = nullptr, const RenderOptions &renderOptions = {});
    ~MainWindow() override;

    ViewParameters &viewParameters() { return params_; }

    // Where command errors go; the standard error box unless a test says
    // otherwise.
    std::function<void(const QString &)> reportError;
    // Calendar time in whole seconds, for the colour number.
    std::function<std::int64_t()> currentTimeSeconds;
    // Runs the save dialog with the name it should show; nothing on Cancel.
    std::function<std::optional<QString>(const QString &)> askSaveFileName;

    // The commands, one per button, and the keep switch's click.
    void draw();
    void panLeft();
    void panRight();
    void panUp();
    void panDown();
    void zoomOut();
    void zoomIn();
    void resetView();
    void newColor();
    void save();
    void raiseLimit();
    void lowerLimit();
    void keepSwitchClicked();

    // The mouse's commands on the picture, at a point in its pixels; each
    // draws the view it makes. notches > 0 zoom in, < 0 out.
    void wheelAt(int notches, QPointF at);
    void dragBy(QPointF by);
    void centreAt(QPointF at);
    // Through the views drawn: the one before or after, drawn again.
    void goBack();
    void goForward();
    // The picture on the screen to the clipboard, as an image.
    void copyPicture();
    // The view a PNG file carries, set as if typed and clicked (mode, x, y,
    // w, limit, colour, detailed) and drawn in the window's own picture; a
    // file without a view that can be read changes nothing and says why.
    // path: the bytes the system names the file by.
    void openView(const QByteArray &path);
    // The same in turn with the other commands, once the event loop runs:
    // for the file the program was started with, and for a drop, which is
    // answered before a render or an error box holds the loop.
    void openViewLater(const QByteArray &path);

    // Made the first time it is needed: building a file dialog costs more
    // than the rest of the window.
    QFileDialog *saveDialog();

    // What a render draws on.
    PacedDisplay &display() const { return *display_; }

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void takeControls(const BuiltWindow &built);
    void connectCommands();
    std::optional<QString> runSaveDialog(const QString &name);
    void runCommand(void (MainWindow::*command)());
    void runCommand(std::function<void()> command);
    void connectMouse();
    void showPictureMenu(QPoint globalAt, QPointF at);
    void showView();
    void restore(const ViewHistory::View &view);
    void selectMode(RenderMode mode);
    void runInTurn(std::function<void()> work);
    RenderMode selectedMode() const;
    QString text(double value) const;
    static void showText(QLineEdit *edit, const QString &text);
    static void showValue(QLineEdit *edit, const QString &text);
    static void tellValue(QLineEdit *edit, const QString &text);
    void tellValues();
    void showSaveState();

    // The controls, found by their names once the window is built; tests
    // find them by the same names.
    KeptImage *keptImage_ = nullptr;
    PaintBox *paintBox_ = nullptr;
    QProgressBar *progressBar_ = nullptr;
    QFrame *viewPanel_ = nullptr;      // the view, its commands and Draw
    QFrame *settingsPanel_ = nullptr;  // saving, the switches, the mode and the colour
    QFrame *limitPanel_ = nullptr;     // the iteration limit
    QLineEdit *xBox_ = nullptr;
    QLineEdit *yBox_ = nullptr;
    QLineEdit *widthBox_ = nullptr;
    QLineEdit *colorBox_ = nullptr;
    QLineEdit *limitBox_ = nullptr;
    QPushButton *drawButton_ = nullptr;
    QPushButton *panLeftButton_ = nullptr;
    QPushButton *panRightButton_ = nullptr;
    QPushButton *panUpButton_ = nullptr;
    QPushButton *panDownButton_ = nullptr;
    QPushButton *zoomOutButton_ = nullptr;
    QPushButton *zoomInButton_ = nullptr;
    QPushButton *resetViewButton_ = nullptr;
    QPushButton *newColorButton_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    QPushButton *raiseLimitButton_ = nullptr;
    QPushButton *lowerLimitButton_ = nullptr;
    QCheckBox *detailSwitch_ = nullptr;
    QCheckBox *keepSwitch_ = nullptr;
    Keyboard *keyboard_ = nullptr;
    QRadioButton *modeButtons_[std::size(kRenderModes)] = {};  // in kRenderModes' order
    std::unique_ptr<PacedDisplay> display_;
    ViewParameters params_;
    RenderOptions renderOptions_;
    QChar decimalSeparator_;
    SaveDialog *saveDialog_ = nullptr;
    QString saveFileName_ = QStringLiteral("fractal.bmp");
    // The kept picture holds a render made with the keep switch on, and the
    // switch has stayed on since: what Save is enabled by.
    bool keptPictureSavable_ = false;
    // The command running (first) and those asked for meanwhile, in order.
    std::deque<std::function<void()>> inTurn_;
    bool rendering_ = false;
    bool drawnOnce_ = false;
    ViewHistory history_;
    PictureMouse *mouse_ = nullptr;
    // Wheel notches not yet drawn: a burst of them is drawn once.
    int pendingNotches_ = 0;
    QPointF pendingWheelAt_;
    bool wheelQueued_ = false;
};
