/*
 * Gives the window's controls names, roles and descriptions for assistive technology.
 * nameControlsForAssistiveTechnology installs a role factory once per process, ties each edit box
 * to its label and gives both pictures a starting description. describePicture replaces that
 * description after a render with the mode, view, iteration limit and colour number. The kept
 * picture's description changes only when the keep switch is on.
 */
#include "accessiblenames.h"

#include "keptimage.h"
#include "numbertext.h"
#include "paintbox.h"
#include "render.h"
#include "tform1.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include <utility>

namespace {

// A plain QWidget reads as a filler; these are a window and two pictures.
QAccessibleInterface *ownRole(const QString &className, QObject *object)
{
    // Returning null leaves the object to Qt's other factories and its default interface.
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("TForm1"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1String("PaintBox") || className == QLatin1String("KeptImage"))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    return nullptr;
}

QString modeName(RenderMode mode)
{
    switch (mode) {
    case RenderMode::Mandelbrot:
        return QString::fromUtf8("ﾏﾝﾃﾞﾙﾌﾞﾛ");
    case RenderMode::Julia:
        return QString::fromUtf8("ｼﾞｭﾘｱ");
    case RenderMode::Transcendental:
        break;
    }
    // Transcendental breaks out of the switch to this return, as would any value outside the three
    // cases.
    return QString::fromUtf8("超越関数");
}

} // namespace

void nameControlsForAssistiveTechnology(TForm1 &form)
{
    // A function-local static runs the install only on the first call, so a second call adds no
    // second factory. The comma operator turns the call into an initialiser.
    static const bool factoryInstalled = (QAccessible::installFactory(ownRole), true);
    Q_UNUSED(factoryInstalled);

    // A buddy gives the edit box its label's text as its name.
    const std::pair<const char *, QLineEdit *> buddies[] = {
        {"Label1", form.Edit1}, {"Label2", form.Edit2}, {"Label3", form.Edit3},
        {"Label4", form.Edit4}, {"Label5", form.Edit5},
    };
    // The result of findChild is not checked, so each label named here must be a child of the
    // form.
    for (const auto &[label, edit] : buddies)
        form.findChild<QLabel *>(QString::fromLatin1(label))->setBuddy(edit);

    form.PaintBox1->setAccessibleName(QString::fromUtf8("フラクタルの画像"));
    form.Image1->setAccessibleName(QString::fromUtf8("保存用の画像"));
    const QString nothingYet = QString::fromUtf8("まだ描画していません");
    form.PaintBox1->setAccessibleDescription(nothingYet);
    form.Image1->setAccessibleDescription(nothingYet);
    form.ProgressBar1->setAccessibleName(QString::fromUtf8("描画の進行状況"));
}

void describePicture(TForm1 &form, const ViewParameters &params, const RenderSwitches &switches)
{
    const QChar separator = systemDecimalSeparator();
    const auto number = [&](double v) { return numberText(v, separator); };
    // In the Julia mode x and y are the map's constant; the view stays
    // centred on 0.
    const QString view = switches.mode == RenderMode::Julia
        ? QString::fromUtf8("定数 x=%1 y=%2、中心 0、w=%3")
        : QString::fromUtf8("中心 x=%1 y=%2、w=%3");
    const QString description =
        QString::fromUtf8("%1、%2、%3、再帰数 %4、色ナンバー %5")
            .arg(modeName(switches.mode),
                 QString::fromUtf8(switches.detailed ? "詳細描画" : "通常描画"),
                 view.arg(number(params.x), number(params.y), number(params.w)),
                 numberText(params.IterationLimit), numberText(params.ColorNumber));
    form.PaintBox1->setAccessibleDescription(description);
    // Without keep, Image1 holds on to the description it already had.
    if (switches.keep)
        form.Image1->setAccessibleDescription(description);
}
