#include "accessiblenames.h"

#include "numbertext.h"
#include "render.h"
#include "viewparameters.h"
#include "windowdescription.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

constexpr const char *kRoleProperty = "dedarezavaAccessibleRole";

// A plain QWidget reads as a filler and a QFrame as a frame, which a screen
// reader takes for a window of its own. The window, its two pictures, its
// panels and its separator line carry their role from where they are built;
// any other frame drawn as a line or a panel reads by its shape.
QAccessibleInterface *ownRole(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    const QVariant role = widget->property(kRoleProperty);
    if (role.isValid())
        return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    if (className == QLatin1String("QFrame")) {
        const QFrame::Shape shape = static_cast<QFrame *>(widget)->frameShape();
        if (shape == QFrame::HLine || shape == QFrame::VLine)
            return new QAccessibleWidget(widget, QAccessible::Separator);
        if (shape == QFrame::Panel)
            return new QAccessibleWidget(widget, QAccessible::Grouping);
    }
    return nullptr;
}

} // namespace

void setAccessibleRole(QWidget &widget, QAccessible::Role role)
{
    widget.setProperty(kRoleProperty, int(role));
}

namespace {

// The picture's own commands, which no button shows.
QString withMouseHelp(const QString &description)
{
    return description
           + QString::fromUtf8("。ホイールで拡大・縮小、ドラッグで移動、右クリックかメニューキーで"
                               "メニュー、Alt+← と Alt+→ で前後の表示、Ctrl+C で画像をコピー");
}

} // namespace

void nameControlsForAssistiveTechnology(const AccessibleControls &controls)
{
    static const bool factoryInstalled = (QAccessible::installFactory(ownRole), true);
    Q_UNUSED(factoryInstalled);

    // A buddy gives the edit box its label's text as its name.
    for (const auto &[label, edit] : controls.labelledEdits)
        label->setBuddy(edit);

    controls.paintBox->setAccessibleName(QString::fromUtf8("フラクタルの画像"));
    controls.keptImage->setAccessibleName(QString::fromUtf8("保存用の画像"));
    const QString nothingYet = QString::fromUtf8("まだ描画していません");
    controls.paintBox->setAccessibleDescription(withMouseHelp(nothingYet));
    controls.keptImage->setAccessibleDescription(nothingYet);
    controls.progressBar->setAccessibleName(QString::fromUtf8("描画の進行状況"));

    // The panels have no caption on the screen; a reader says a group's
    // name as the focus moves into it.
    controls.viewPanel->setAccessibleName(QString::fromUtf8("表示範囲と描画"));
    controls.settingsPanel->setAccessibleName(QString::fromUtf8("保存・描画の種類・色"));
    controls.limitPanel->setAccessibleName(QString::fromUtf8("再帰数の設定"));
}

void describePicture(QWidget &paintBox, QWidget &keptImage, const ViewParameters &params,
                     const RenderSwitches &switches, bool keep)
{
    const QChar separator = systemDecimalSeparator();
    const auto number = [&](double v) { return numberText(v, separator); };
    // In the Julia mode x and y are the map's constant; the view stays
    // centred on 0.
    const QString view = viewIsConstant(modeDescriptor(switches.mode).loop)
        ? QString::fromUtf8("定数 x=%1 y=%2、中心 0、w=%3")
        : QString::fromUtf8("中心 x=%1 y=%2、w=%3");
    const QString description =
        QString::fromUtf8("%1、%2、%3、再帰数 %4、色ナンバー %5")
            .arg(QString::fromUtf8(modeCaption(switches.mode)),
                 QString::fromUtf8(switches.detailed ? "詳細描画" : "通常描画"),
                 view.arg(number(params.x), number(params.y), number(params.w)),
                 numberText(params.iterationLimit), numberText(params.colorNumber));
    paintBox.setAccessibleDescription(withMouseHelp(description));
    if (keep)
        keptImage.setAccessibleDescription(description);
}
