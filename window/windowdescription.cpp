/*
 * Keeps the main window's controls as one constant table and answers two lookups over it.
 * mainWindowControls hands out the whole table, and modeButtonName maps each render mode to the
 * object name of its radio button. modeCaption then finds that name in the same table and returns
 * the entry's text, so each mode's caption is written only once, in the table. Because parents
 * come before their children in the table, a reader walking it in order meets each panel before
 * the controls placed on it.
 */
#include "windowdescription.h"

#include <string_view>

namespace {

using C = ControlClass;

// Parents come before their children; the kept image before the paint box
// so that the paint box lies on top.
constexpr ControlSpec kControls[] = {
    {"keptImage", "Image1", C::Image, "mainWindow", 32, 3, 200, 200, nullptr, -1, false},
    {"paintBox", "PaintBox1", C::PaintBox, "mainWindow", 32, 3, 200, 200, nullptr, -1, false},
    {"progressBar", "ProgressBar1", C::ProgressBar, "mainWindow", 19, 205, 230, 16, nullptr, 2, false},
    {"viewPanel", "Panel1", C::Panel, "mainWindow", 0, 224, 425, 57, nullptr, 0, false},
    {"xLabel", "Label1", C::Label, "viewPanel", 8, 10, 12, 12, "x=", -1, false},
    {"yLabel", "Label2", C::Label, "viewPanel", 8, 34, 12, 12, "y=", -1, false},
    {"widthLabel", "Label3", C::Label, "viewPanel", 224, 10, 12, 12, "w=", -1, false},
    {"xBox", "Edit1", C::Edit, "viewPanel", 24, 8, 105, 20, "-0.5", 0, false},
    {"yBox", "Edit2", C::Edit, "viewPanel", 24, 32, 105, 20, "0.0", 1, false},
    {"widthBox", "Edit3", C::Edit, "viewPanel", 240, 8, 105, 20, "1.8", 2, false},
    {"panLeftButton", "Button2", C::Button, "viewPanel", 136, 8, 33, 17, "左(&4)", 3, true},
    {"panRightButton", "Button3", C::Button, "viewPanel", 176, 8, 33, 17, "右(&6)", 4, true},
    {"panUpButton", "Button4", C::Button, "viewPanel", 136, 32, 33, 17, "上(&8)", 5, true},
    {"panDownButton", "Button5", C::Button, "viewPanel", 176, 32, 33, 17, "下(&2)", 6, true},
    {"zoomOutButton", "Button6", C::Button, "viewPanel", 240, 32, 41, 17, "縮小(&-)", 7, true},
    {"zoomInButton", "Button7", C::Button, "viewPanel", 288, 32, 41, 17, "拡大(&+)", 8, true},
    {"resetViewButton", "Button8", C::Button, "viewPanel", 360, 8, 57, 17, "ﾃﾞﾌｫﾙﾄ(&D)", 9, true},
    {"drawButton", "Button1", C::Button, "viewPanel", 360, 32, 57, 17, "描画(&P)", 10, true},
    {"settingsPanel", "Panel2", C::Panel, "mainWindow", 344, 0, 81, 223, nullptr, 1, false},
    {"saveButton", "Button10", C::Button, "settingsPanel", 16, 8, 57, 17, "保存(&S)", 0, true},
    {"keepSwitch", "CheckBox2", C::CheckBox, "settingsPanel", 8, 32, 65, 17, "保存する", 6, true},
    {"detailSwitch", "CheckBox1", C::CheckBox, "settingsPanel", 8, 48, 69, 17, "詳細描画", 5, true},
    {"mandelbrotButton", "RadioButton1", C::RadioButton, "settingsPanel", 8, 88, 68, 17, "ﾏﾝﾃﾞﾙﾌﾞﾛ", 1, true},
    {"juliaButton", "RadioButton2", C::RadioButton, "settingsPanel", 8, 104, 65, 17, "ｼﾞｭﾘｱ", 2, true},
    {"exponentialButton", "RadioButton3", C::RadioButton, "settingsPanel", 8, 120, 68, 17, "超越関数", 7, true},
    {"separatorLine", "Bevel1", C::Bevel, "settingsPanel", 2, 152, 77, 2, nullptr, -1, false},
    {"colorLabel", "Label4", C::Label, "settingsPanel", 8, 160, 57, 12, "色ナンバー", -1, false},
    {"colorBox", "Edit4", C::Edit, "settingsPanel", 8, 176, 65, 20, "1", 4, false},
    {"newColorButton", "Button9", C::Button, "settingsPanel", 16, 200, 57, 17, "色変更(&C)", 3, true},
    {"limitPanel", "Panel3", C::Panel, "mainWindow", 255, 0, 88, 223, nullptr, 3, false},
    {"limitLabel", "Label5", C::Label, "limitPanel", 8, 136, 36, 12, "再帰数", -1, false},
    {"limitBox", "Edit5", C::Edit, "limitPanel", 8, 152, 73, 20, "100", 0, true},
    {"raiseLimitButton", "Button11", C::Button, "limitPanel", 24, 176, 57, 17, "増やす(&9)", 1, true},
    {"lowerLimitButton", "Button12", C::Button, "limitPanel", 24, 200, 57, 17, "減らす(&3)", 2, true},
};

} // namespace

// The span views the namespace-level array, which has static storage, so the span stays valid for
// the whole run and its order is the table's order.
std::span<const ControlSpec> mainWindowControls()
{
    return kControls;
}

const char *modeButtonName(RenderMode mode)
{
    // No default: a new mode is named here by the compiler.
    switch (mode) {
    case RenderMode::Mandelbrot:
        return "mandelbrotButton";
    case RenderMode::Julia:
        return "juliaButton";
    case RenderMode::Exponential:
        return "exponentialButton";
    }
    // Reached only for a value that matches no enumerator, such as an integer cast to RenderMode.
    return nullptr;
}

const char *modeCaption(RenderMode mode)
{
    // Holding the name as a string_view makes the comparison below compare characters rather than
    // pointer addresses. Two equal names stored at different addresses still match.
    const std::string_view button = modeButtonName(mode);
    // Linear search over the table, where the first control whose name matches wins. For example,
    // RenderMode::Julia gives "juliaButton", and that entry's text is the caption returned.
    for (const ControlSpec &control : kControls)
        if (control.name == button)
            return control.text;
    // Returned when no entry carries the button's name, or when that entry has no text.
    return nullptr;
}
