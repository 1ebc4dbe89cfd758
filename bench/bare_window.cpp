// A bare Qt window with the same controls as the main window, in the same
// look, and nothing else: no handlers, no engine, no icon or dialogs. What a
// Qt program of this shape costs to start and to hold, to compare with.
// DEDAREZAVA_EXIT_WHEN=shown ends it once its window is on the screen.
#include "interfacelook.h"
#include "startupprobe.h"
#include "windowdescription.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

QWidget *createControl(const ControlSpec &spec, QWidget *parent)
{
    const QString text = spec.text ? QString::fromUtf8(spec.text) : QString();
    QWidget *w = nullptr;
    switch (spec.kind) {
    case ControlClass::Image:
    case ControlClass::PaintBox:
        w = new QWidget(parent);
        break;
    case ControlClass::ProgressBar:
        w = new QProgressBar(parent);
        break;
    case ControlClass::Panel: {
        auto *panel = new QFrame(parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setAutoFillBackground(true);
        w = panel;
        break;
    }
    case ControlClass::Label:
        w = new QLabel(text, parent);
        break;
    case ControlClass::Edit:
        w = new QLineEdit(text, parent);
        break;
    case ControlClass::Button:
        w = new QPushButton(text, parent);
        break;
    case ControlClass::CheckBox:
        w = new QCheckBox(text, parent);
        break;
    case ControlClass::RadioButton:
        w = new QRadioButton(text, parent);
        break;
    case ControlClass::Bevel: {
        auto *bevel = new QFrame(parent);
        bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        w = bevel;
        break;
    }
    }
    w->setGeometry(spec.left, spec.top, spec.width, spec.height);
    return w;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    applyInterfaceLook();
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(kForm1Caption));
    window.setFixedSize(kForm1Width, kForm1Height);
    window.move(kForm1Left, kForm1Top);
    QHash<QString, QWidget *> byName{{QStringLiteral("Form1"), &window}};
    for (const ControlSpec &spec : form1Controls())
        byName.insert(QString::fromUtf8(spec.name),
                      createControl(spec, byName.value(QString::fromUtf8(spec.parent))));
    if (qgetenv("DEDAREZAVA_EXIT_WHEN") == "shown")
        exitWhenShown(window);
    window.show();
    return app.exec();
}
