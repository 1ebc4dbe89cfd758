/*
 * Builds the main window from the table that mainWindowControls returns. Each row becomes a widget
 * of its kind, placed by the row's geometry under the widget that its parent name maps to, and is
 * registered by name. Rows are created in table order, so a parent has to come before its
 * children; looking up an unknown parent yields null. Afterwards the tab order is collected by
 * walking the rows recursively, with each panel replaced by its own children in their order.
 */
#include "windowbuilder.h"

#include "accessiblenames.h"
#include "keptimage.h"
#include "paintbox.h"
#include "windowdescription.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

QWidget *createControl(const ControlSpec &row, QWidget *parent)
{
    // A null text pointer gives a null QString. Only labels, edits, buttons, check boxes and radio
    // buttons show the text.
    const QString text = row.text ? QString::fromUtf8(row.text) : QString();
    QWidget *w = nullptr;
    switch (row.kind) {
    case ControlClass::Image:
        w = new KeptImage(parent);
        setAccessibleRole(*w, QAccessible::Graphic);
        break;
    case ControlClass::PaintBox:
        w = new PaintBox(parent);
        setAccessibleRole(*w, QAccessible::Graphic);
        break;
    case ControlClass::ProgressBar: {
        auto *bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        w = bar;
        break;
    }
    case ControlClass::Panel: {
        auto *panel = new QFrame(parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(1);
        panel->setBackgroundRole(QPalette::Button);
        panel->setAutoFillBackground(true);
        setAccessibleRole(*panel, QAccessible::Grouping);
        w = panel;
        break;
    }
    case ControlClass::Label: {
        auto *label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = label;
        break;
    }
    case ControlClass::Edit:
        w = new QLineEdit(text, parent);
        break;
    case ControlClass::Button: {
        auto *button = new QPushButton(text, parent);
        // Without this, a focused button could become the default button that Return presses.
        button->setAutoDefault(false);
        w = button;
        break;
    }
    case ControlClass::CheckBox:
        w = new QCheckBox(text, parent);
        break;
    case ControlClass::RadioButton:
        w = new QRadioButton(text, parent);
        break;
    case ControlClass::Bevel: {
        auto *bevel = new QFrame(parent);
        bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        setAccessibleRole(*bevel, QAccessible::Separator);
        w = bevel;
        break;
    }
    }
    w->setObjectName(QString::fromUtf8(row.name));
    w->setGeometry(row.left, row.top, row.width, row.height);
    // An edit left out of the tab order can still be focused by clicking; progress bars and panels
    // take no focus at all.
    if (row.kind == ControlClass::Edit && !row.tabStop)
        w->setFocusPolicy(Qt::ClickFocus);
    if (row.kind == ControlClass::ProgressBar || row.kind == ControlClass::Panel)
        w->setFocusPolicy(Qt::NoFocus);
    if (row.kind == ControlClass::Label) {
        // Labels grow to their caption, so no glyph is cut in this font.
        const QFontMetrics metrics = w->fontMetrics();
        // The table's size is a minimum. For example, a caption 120 pixels wide in a row 80 wide
        // gives a label 120 wide.
        w->resize(std::max(row.width, metrics.horizontalAdvance(text)),
                  std::max(row.height, metrics.height()));
    }
    return w;
}

// Collects the rows under parent that have a tabOrder of zero or more, sorted in ascending order.
// A panel contributes its own children in their order at its place, not itself. std::sort is not
// stable, so rows with equal tabOrder values come out in no set order.
QList<QWidget *> tabOrdered(const QHash<QString, QWidget *> &byName, const QString &parent)
{
    QList<const ControlSpec *> children;
    for (const ControlSpec &row : mainWindowControls())
        if (QString::fromUtf8(row.parent) == parent && row.tabOrder >= 0)
            children.append(&row);
    std::sort(children.begin(), children.end(),
              [](const ControlSpec *a, const ControlSpec *b) { return a->tabOrder < b->tabOrder; });
    QList<QWidget *> ordered;
    for (const ControlSpec *row : children) {
        if (row->kind == ControlClass::Panel)
            ordered += tabOrdered(byName, QString::fromUtf8(row->name));
        else
            ordered.append(byName.value(QString::fromUtf8(row->name)));
    }
    return ordered;
}

} // namespace

BuiltWindow buildMainWindow(QWidget &window)
{
    window.setObjectName(QStringLiteral("mainWindow"));
    setAccessibleRole(window, QAccessible::Window);
    window.setWindowTitle(QString::fromUtf8(kMainWindowCaption));
    window.setFixedSize(kMainWindowWidth, kMainWindowHeight);
    window.move(kMainWindowLeft, kMainWindowTop);

    BuiltWindow built;
    // The window is registered under this name, so that rows naming it as their parent are created
    // on the window itself.
    built.byName.insert(QStringLiteral("mainWindow"), &window);
    for (const ControlSpec &row : mainWindowControls()) {
        QWidget *control = createControl(row, built.byName.value(QString::fromUtf8(row.parent)));
        // The key is the object name just set from the row; a repeated name replaces the earlier
        // entry.
        built.byName.insert(control->objectName(), control);
    }
    built.tabOrder = tabOrdered(built.byName, QStringLiteral("mainWindow"));
    return built;
}
