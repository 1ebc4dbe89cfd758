/*
 * Holds every message of the command line as a constexpr pair, English first, for translated() to
 * choose from. QString::arg fills the lowest-numbered %N first, so the Japanese side may put its
 * fields in another order, as kInvalidValue puts %2 before %1, and still get the same arguments.
 * The entries are grouped by what they report: arguments, where the picture goes, progress, and
 * the window's display.
 */
#pragma once

#include "language.h"

// Every line the command line writes, in English and in Japanese side by
// side: a new message is one entry here, and translated() picks the
// user's language. %1, %2 ... are filled in with QString::arg; names and
// values come quoted (messages.h), the system's reason as ": " and its text.
namespace Texts {

// Arguments.
inline constexpr MessageText kUnknownOption{
    "Unknown option %1.",
    "%1 というオプションはありません。"};
// %1 is the extra argument, quoted by the caller.
inline constexpr MessageText kUnexpectedArgument{
    "Unexpected argument %1.",
    "余分な引数 %1 があります。"};
// %1 is the bare option name, and the template puts the quotes around it.
inline constexpr MessageText kMissingValue{
    "Missing value after '%1'.",
    "'%1' の後に値がありません。"};
// For an option that takes no value but was given one; %1 is placed in the template's quotes.
inline constexpr MessageText kUnexpectedValue{
    "Unexpected value after '%1'.",
    "'%1' には値を付けられません。"};
// %1 is an option that has a meaning only when a picture is rendered.
inline constexpr MessageText kNeedsRender{
    "Option '%1' needs '--render FILE'.",
    "オプション '%1' には '--render FILE' が必要です。"};
// %1 is the option and %2 the option it depends on.
inline constexpr MessageText kNeedsOption{
    "Option '%1' needs '%2'.",
    "オプション '%1' には '%2' が必要です。"};
// Each frame's w is the ratio times the one before, which needs a starting w above 0.
inline constexpr MessageText kFramesNeedW{
    "A zoom sequence needs a view whose w is above 0.",
    "ズームの連番には w が 0 より大きい表示範囲が必要です。"};
// This line has no field; the %05d in it is part of the example name.
inline constexpr MessageText kFramesNotToStandardOutput{
    "A zoom sequence is written to files, not to standard output: give '--render' a name such as zoom-%05d.png.",
    "ズームの連番は標準出力ではなくファイルに書き込みます: '--render' に zoom-%05d.png のような名前を指定してください。"};
// %1 is the quoted name; %2 and %3 are filled in with the example field and the percent escape,
// which keeps such sequences out of the template that arg reads.
inline constexpr MessageText kExpectedFramePattern{
    "The name %1 given to '--render' needs exactly one frame number field such as %2, and no other field (%3 is a percent sign).",
    "'--render' に指定された名前 %1 には、%2 のようなフレーム番号の欄がちょうど一つだけ必要で、ほかの欄は使えません (%3 はパーセント記号)。"};
inline constexpr MessageText kGivenTwice{
    "Option '%1' is given more than once.",
    "オプション '%1' が2回以上指定されています。"};
inline constexpr MessageText kMissingFileName{
    "Missing file name after '--render'.",
    "'--render' の後にファイル名がありません。"};
// %1 the value, %2 the option, %3 one of the expectations below.
inline constexpr MessageText kInvalidValue{
    "Invalid value %1 for '%2': expected %3.",
    "'%2' の値 %1 は使えません: %3を指定してください。"};
// The expectations below fill %3 of kInvalidValue; the Japanese ones end in a noun, because that
// template adds "を指定してください" after them.
inline constexpr MessageText kExpectedDoubleRange{
    "a number within the range of a double",
    "double の範囲内の数"};
inline constexpr MessageText kExpectedNumber{
    "a number such as -0.5 or 1e-3",
    "-0.5 や 1e-3 のような数"};
inline constexpr MessageText kExpectedFormat{
    "bmp or png",
    "bmp か png"};
// %1: the modes' names from their table.
inline constexpr MessageText kExpectedMode{"%1", "%1 のいずれか"};
// %1 is the highest number of frames allowed.
inline constexpr MessageText kExpectedFrames{
    "a whole number from 1 to %1",
    "1 から %1 までの整数"};
inline constexpr MessageText kExpectedPositive{
    "a number above 0",
    "0 より大きい数"};
inline constexpr MessageText kExpectedNotNegative{
    "a number of 0 or more",
    "0 以上の数"};
inline constexpr MessageText kExpectedLimit{
    "a whole number from 1 to 2147483647",
    "1 から 2147483647 までの整数"};
inline constexpr MessageText kExpectedColor{
    "a whole number from 0 to 299",
    "0 から 299 までの整数"};
// %1 is the smallest side allowed.
inline constexpr MessageText kExpectedSize{
    "an even number of %1 or more, or two joined by x as in 3840x2160",
    "%1 以上の偶数、または 3840x2160 のように x でつないだ二つの偶数"};
// %1 is the most samples a side may have.
inline constexpr MessageText kExpectedFewerSamples{
    "a picture whose sides each have at most %1 samples",
    "各辺のサンプル数が %1 以下の画像"};
inline constexpr MessageText kExpectedSupersample{
    "a whole number from 1 to %1",
    "1 から %1 までの整数"};
// A whole sentence that stands by itself, not an expectation for kInvalidValue.
inline constexpr MessageText kSupersampleNeedsDetailed{
    "'--supersample' needs '--detailed': a coarse picture has no single samples to average.",
    "'--supersample' には '--detailed' が必要です: 粗い画像には平均する個々のサンプルがありません。"};
// An expectation for kInvalidValue, for a size that is not a multiple of 4.
inline constexpr MessageText kExpectedCoarseSize{
    "a multiple of 4 without '--detailed'",
    "'--detailed' なしでは 4 の倍数"};

// Where the picture goes.
inline constexpr MessageText kNotToTerminal{
    "Not writing a picture to a terminal: redirect standard output or give '--render' a "
    "file name.",
    "画像は端末に書き込みません: 標準出力をリダイレクトするか、'--render' にファイル名を"
    "指定してください。"};
// %1 is the quoted name of a file that is a terminal.
inline constexpr MessageText kTargetIsTerminal{
    "Not writing a picture to a terminal: %1 given to '--render' is one.",
    "画像は端末に書き込みません: '--render' に指定された %1 は端末です。"};
// %2 is the system's reason with its ": ", or nothing.
inline constexpr MessageText kCannotWriteFile{
    "Cannot write the file %1 given to '--render'%2.",
    "'--render' に指定されたファイル %1 に書き込めません%2。"};
// %1 is the quoted name; %2 is one of the reasons below, or the system's reason from reasonText().
inline constexpr MessageText kCannotReadView{
    "Cannot read a view from the file %1 given to '--view-from'%2.",
    "'--view-from' に指定されたファイル %1 から表示範囲を読み込めません%2。"};
// Each reason below starts with ": ", as reasonText() does, so it can fill %2 of kCannotReadView
// directly.
inline constexpr MessageText kViewNotAFile{
    ": it is not a regular file",
    ": 通常のファイルではありません"};
inline constexpr MessageText kViewNotPng{
    ": it is not a PNG file",
    ": PNG ファイルではありません"};
inline constexpr MessageText kViewMissing{
    ": it carries no view of this program",
    ": このプログラムの表示範囲が書かれていません"};
inline constexpr MessageText kViewDamaged{
    ": the file is damaged",
    ": ファイルが壊れています"};
inline constexpr MessageText kViewTextDamaged{
    ": its view is not one this program writes",
    ": 表示範囲の書式がこのプログラムのものではありません"};
// %1 is the name of the value in the view.
inline constexpr MessageText kViewValueOutOfRange{
    ": its value of '%1' is not one a render takes",
    ": '%1' の値は描画に使えない値です"};
// The render's floating-point errors, as the window's error box says them
// in either language.
inline constexpr MessageText kFloatingPointOverflow{
    "浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ.",
    "浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ."};
// Both sides are the same, the window's own wording.
inline constexpr MessageText kInvalidOperation{
    "無効な浮動小数点操作.",
    "無効な浮動小数点操作."};
// %1 is the quoted name; this text and the next two have no place for a system reason.
inline constexpr MessageText kKernelFiles{
    "Cannot write the file %1 given to '--render': it is among the kernel's files (/proc, /sys), which hold no pictures.",
    "'--render' に指定されたファイル %1 に書き込めません: カーネルのファイル (/proc, /sys) で、画像は置けません。"};
inline constexpr MessageText kSharedFolderLink{
    "Cannot write the file %1 given to '--render': it leads through a link that another user made in a shared folder.",
    "'--render' に指定されたファイル %1 に書き込めません: 共有フォルダにある他のユーザーのリンクを通ります。"};
inline constexpr MessageText kSharedFolderFile{
    "Cannot write the file %1 given to '--render': in this shared folder it is another user's file or a second name of a file, which is not written into, and it cannot be replaced.",
    "'--render' に指定されたファイル %1 に書き込めません: 共有フォルダにある他のユーザーのファイルか別の名前も持つファイルで、書き込まず、置き換えもできません。"};
// A notice and not a failure: the file was written in place.
inline constexpr MessageText kWroteInPlace{
    "Wrote the file %1 given to '--render' in place, not whole: its folder takes no new file.",
    "'--render' に指定されたファイル %1 は、フォルダに新しいファイルを作れないため、置き換えずにその場で書き込みました。"};
// The same notice for the frames of a zoom sequence; %1 is the pattern.
inline constexpr MessageText kFramesWroteInPlace{
    "Wrote frames of %1 given to '--render' in place, not whole: their folder takes no new file.",
    "'--render' に指定された %1 のフレームは、フォルダに新しいファイルを作れないため、置き換えずにその場で書き込みました。"};
// %1 is reasonText(), which may be empty.
inline constexpr MessageText kCannotWriteStandardOutput{
    "Cannot write to standard output%1.",
    "標準出力に書き込めません%1。"};
// %1 is the width and %2 the height.
inline constexpr MessageText kNotEnoughMemory{
    "Not enough memory for a picture of %1 x %2.",
    "%1 x %2 の画像を作るメモリが足りません。"};
// Refused before anything is written: %1 x %2 the picture.
inline constexpr MessageText kBmpTooLarge{
    "A BMP file cannot hold a picture of %1 x %2, past 4 GiB; a PNG file can: use "
    "'--format png' or a name ending in .png.",
    "%1 x %2 の画像は 4 GiB を超え、BMP ファイルには収まりません。PNG なら収まります: "
    "'--format png' を付けるか、.png で終わる名前にしてください。"};

// Progress on a terminal: %1 the percentage, %2 the time so far.
inline constexpr MessageText kProgress{
    "%1% of the picture, %2 elapsed",
    "画像の %1% を描画、経過 %2"};
// Added after kProgress only when there is an estimate; each side starts with its own language's
// separator.
inline constexpr MessageText kProgressLeft{
    ", about %1 left",
    "、残り約 %1"};
// %1 is the frames done and %2 the total; the Japanese side puts the total first.
inline constexpr MessageText kFramesProgress{
    "%1 of %2 frames, %3 elapsed",
    "%2 フレーム中 %1 フレームを描画、経過 %3"};
// %1 is the time so far, shown once every sample is drawn and the file is still being written.
inline constexpr MessageText kProgressWriting{
    "100% of the picture, %1 elapsed, writing the file",
    "画像の 100% を描画、経過 %1、ファイルを書き込み中"};

// The window's display.
inline constexpr MessageText kNoDisplay{
    "No display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
    "'--render FILE' writes a picture without one.",
    "ウィンドウを開くディスプレイがありません (DISPLAY も WAYLAND_DISPLAY も設定されて"
    "いません)。'--render FILE' ならディスプレイなしで画像を書き込めます。"};
// %1 the first display tried and why it failed, then kNorOn for each other.
inline constexpr MessageText kCannotOpenWindow{
    "Cannot open the window on %1",
    "ウィンドウを開けません: %1"};
// Added once for each further display tried; the Japanese side starts with "。" to end the clause
// before it.
inline constexpr MessageText kNorOn{
    "; nor on %1",
    "。%1"};
// Ends the sentence that kCannotOpenWindow and kNorOn build.
inline constexpr MessageText kEndOfSentence{
    ".",
    "。"};
// The reasons from here on fill %1 of kCannotOpenWindow or kNorOn.
inline constexpr MessageText kXDisplayNotSet{
    "an X display: DISPLAY is not set",
    "X ディスプレイ: DISPLAY が設定されていません"};
// %1 the display's name, %2 why.
inline constexpr MessageText kXDisplay{
    "the X display %1: %2",
    "X ディスプレイ %1: %2"};
inline constexpr MessageText kNotADisplayName{
    "not a display name",
    "ディスプレイ名ではありません"};
inline constexpr MessageText kNoSuchScreen{
    "the X server has no such screen",
    "X サーバーにその画面はありません"};
inline constexpr MessageText kNoXServer{
    "no X server there accepts the connection",
    "接続を受け付ける X サーバーがありません"};
// %1 is the Wayland display's name, placed inside the template's quotes.
inline constexpr MessageText kWaylandRuntimeNotSet{
    "the Wayland display '%1': XDG_RUNTIME_DIR is not set",
    "Wayland ディスプレイ '%1': XDG_RUNTIME_DIR が設定されていません"};
// %1 the display's name, %2 its socket's path, %3 why.
inline constexpr MessageText kWaylandDisplay{
    "the Wayland display %1 (%2): %3",
    "Wayland ディスプレイ %1 (%2): %3"};

} // namespace Texts
