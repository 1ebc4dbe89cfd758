/*
 * Builds the texts that --help and --version print, in English or Japanese as messageLanguage()
 * says. Each help text is a raw-string template with one {modes} field, which is filled with the
 * mode names from kRenderModes, so a mode added to that table shows up in the help with no change
 * to either template. helpText() fills its template once, keeps the result in a static string and
 * returns a pointer into it. versionText() builds a new QString on every call from the program
 * name, DEDAREZAVA_VERSION and a tail in the chosen language.
 */
#include "helptext.h"

#include "language.h"
#include "rendermode.h"

#include <iterator>
#include <string>

namespace {

// helpText() replaces the first "{modes}" without checking that it is there; std::string::replace
// with npos as the position throws std::out_of_range, so both templates must keep this field.
const char kHelp[] = R"(Usage: dedarezava [PICTURE.png]
  or:  dedarezava --render FILE [options]

Without arguments, opens the window; with a PNG file that --render wrote,
opens it at the view that file holds (as dropping the file on the window
does). With --render, writes the picture of one view as a 24-bit BMP file,
the same file that Save writes in the window with 保存する on, or as a PNG
file of the same pixels, and opens no window (no display is needed).

  --render FILE  write the picture to FILE, replacing any file of that name;
                 - is standard output (./- is a file named -)
  --format FMT   bmp or png; without it, png when FILE ends in .png (in any
                 case) and bmp otherwise, also for -
  --mode MODE    {modes} (default mandelbrot)
  --detailed     one pixel per sample instead of 2 x 2 blocks (詳細描画)
  --x X, --y Y   centre of the view; for julia the constant c = X + Yi
  --w W          half the view's span across the picture's shorter side, 0
                 or more
  --limit N      iteration limit, 1 to 2147483647 (default 100)
  --color N      colour number, 0 to 299 (default 1)
  --size N, --size WxH
                 the picture in pixels, N x N or W wide and H high (such as
                 3840x2160), each side an even number of 200 or more
                 (default 200, the window's picture); without --detailed a
                 multiple of 4. The shorter side spans the view, in more
                 samples as it grows; the longer one reaches further out at
                 the same spacing. Any size is rendered and written a band
                 of rows at a time, in little memory; a BMP file holds at
                 most 4 GiB, a PNG file far more.
  --supersample N
                 with --detailed: average N x N samples spread evenly over
                 each pixel, in linear light, N from 1 to 8 (default 1)
  --view-from PNG
                 start from the view a PNG written by this program carries
                 (its mode, x, y, w, limit, colour, --detailed, size and
                 supersampling); the options given beside it change single
                 values. With no other option it writes the same bytes.
  --frames N, --to-w W
                 a zoom sequence: N frames from the view's w to W, each
                 the ratio of the one before, about the same centre; FILE is
                 a name with one number field such as zoom-%05d.png, counted
                 from 0 as ffmpeg reads it. Frames already whole from an
                 earlier run are kept, so a stopped sequence goes on.
  --quiet        show no progress; it is shown only when standard error is a
                 terminal
  -h, --help     show this help and exit
  --version      show the version and exit

Values not given are those the window starts with (x -0.5, y 0, w 1.8,
limit 100, color 1) or, with --mode, that mode's defaults (julia -0.745,
0.113, 1.5; exponential 0, 0, 1). Numbers are read in full double precision
with '.' as the decimal separator, whatever the locale.

Exit status: 0 done; 1 a floating-point error in the render (the message is
the one the window shows; no file is written); 2 a bad argument, too little
memory, or FILE or standard output cannot be written (a picture is never
written to a terminal).
)";

// The Japanese counterpart of kHelp, chosen when messageLanguage() is Japanese; its {modes} field
// gets the list joined with Japanese separators.
const char kJapaneseHelp[] = R"(使用法: dedarezava [PICTURE.png]
  または: dedarezava --render FILE [オプション]

引数なしではウィンドウを開きます。--render が書いた PNG ファイルを指定すると、
そのファイルの表示範囲でウィンドウを開きます (ファイルをウィンドウにドロップ
しても同じです)。--render を付けると、一つの表示範囲の画像を 24 ビットの BMP
ファイル (ウィンドウで 保存する をオンにして 保存 したときと同じファイル) か、
同じピクセルの PNG ファイルに書き込み、ウィンドウは開きません (ディスプレイは
要りません)。

  --render FILE  画像を FILE に書き込む。同じ名前のファイルは置き換える。
                 - は標準出力 (- という名前のファイルは ./-)
  --format FMT   bmp または png。指定しなければ、FILE が .png で終わるとき
                 (大文字小文字は問わない) は png、ほかは - も含めて bmp
  --mode MODE    {modes} (既定は mandelbrot)
  --detailed     2 x 2 のブロックでなく、標本一つに一ピクセル (詳細描画)
  --x X, --y Y   表示範囲の中心。julia では定数 c = X + Yi
  --w W          画像の短い辺に沿った表示範囲の幅の半分。0 以上
  --limit N      再帰数。1 から 2147483647 まで (既定は 100)
  --color N      色ナンバー。0 から 299 まで (既定は 1)
  --size N, --size WxH
                 画像のピクセル数。N x N、または幅 W 高さ H (3840x2160
                 など)。各辺は 200 以上の偶数 (既定は 200、ウィンドウの画
                 像)。--detailed なしでは 4 の倍数。短い辺が表示範囲にわた
                 り、大きいほど多くの標本で描く。長い辺は同じ間隔で外へ広
                 がる。どの大きさも数行ずつ描いて書き込むので、メモリは少し
                 しか使わない。BMP ファイルは 4 GiB まで、PNG はそれを超えても
                 書ける
  --supersample N
                 --detailed と共に: 各ピクセルに均等に散らした N x N 個の標
                 本を線形光で平均する。N は 1 から 8 まで (既定は 1)
  --view-from PNG
                 このプログラムが書いた PNG に書かれた表示範囲 (モード、x、
                 y、w、再帰数、色ナンバー、--detailed、大きさ、スーパーサン
                 プリング) から始める。一緒に指定したオプションは値を一つ
                 ずつ変える。ほかに何も指定しなければ同じバイト列を書く
  --frames N, --to-w W
                 ズームの連番: 表示範囲の w から W まで、前のフレームと同じ
                 比で、同じ中心のまま N フレーム。FILE は zoom-%05d.png の
                 ように番号の欄が一つある名前で、ffmpeg が読むとおり 0 から
                 数える。前の実行で書き終えたフレームは残すので、止めた連
                 番は続きから描く
  --quiet        進行状況を表示しない。表示は標準エラー出力が端末のときだけ
  -h, --help     このヘルプを表示して終了する
  --version      バージョンを表示して終了する

指定しない値は、ウィンドウの起動時の値 (x -0.5、y 0、w 1.8、再帰数 100、
色ナンバー 1)、--mode を付けたときはそのモードの既定値 (julia は -0.745、
0.113、1.5、exponential は 0、0、1) です。数はロケールにかかわらず、小数点を
'.' として double の精度いっぱいに読みます。

終了ステータス: 0 完了、1 描画中の浮動小数点エラー (メッセージはウィンドウと
同じ。ファイルは書き込まない)、2 引数の誤り、メモリ不足、または FILE か標準
出力に書き込めない (画像を端末に書き込むことはない)。
)";

// After the version line, as GNU programs print it; the holder is LICENSE's,
// the program's author. The empty line keeps the copyright and the licence
// on lines of their own in the manual page made from this text.
const char kVersionTail[] = R"(Copyright (C) 2026 Dirararev

License MIT: the MIT License, whose full text comes with the program.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.

Written by Dirararev.)";

// The Japanese counterpart of kVersionTail, with the same empty lines around the licence
// paragraph.
const char kJapaneseVersionTail[] = R"(Copyright (C) 2026 Dirararev

ライセンス MIT: MIT ライセンス。全文はプログラムに添付されています。
これはフリーソフトウェアです: 自由に変更および再配布できます。
法律で認められる限り、無保証です。

作者 Dirararev。)";

} // namespace

// Joins the names in kRenderModes order, putting between before every name but the first and the
// last, and beforeLast before the last. With three modes, m=0 adds no separator, m=1 has 2<3 and
// adds ", ", m=2 has 3==3 and adds " or ", which gives "mandelbrot, julia or exponential". One
// mode gives its name alone; two give only beforeLast.
QString modeNameList()
{
    // "a, b or c"; in Japanese "a、b または c".
    const bool japanese = messageLanguage() == Language::Japanese;
    // The Japanese list comma takes no space after it, while the English one does.
    const char *const between = japanese ? "、" : ", ";
    const char *const beforeLast = japanese ? " または " : " or ";
    QString list;
    const std::size_t count = std::size(kRenderModes);
    for (std::size_t m = 0; m < count; ++m) {
        if (m > 0)
            list += QString::fromUtf8(m + 1 < count ? between : beforeLast);
        // The names are the spellings --mode takes, so they are the same in both languages.
        list += QLatin1String(modeDescriptor(kRenderModes[m]).name);
    }
    return list;
}

const char *helpText()
{
    // The text is chosen on every call, but only the first call's choice reaches filled, because a
    // static is initialized once. A later change to LC_ALL, LC_MESSAGES or LANG in the same
    // process leaves the help unchanged.
    const char *text = kHelp;
    switch (messageLanguage()) {
    case Language::English:
        break;
    case Language::Japanese:
        text = kJapaneseHelp;
        break;
    }
    // The modes' list from their table, made once for the language in use.
    static const std::string filled = [text] {
        std::string help = text;
        const std::string field = "{modes}";
        // toStdString() gives UTF-8, the encoding of the raw-string templates, so the Japanese
        // separators join the text unchanged.
        help.replace(help.find(field), field.size(), modeNameList().toStdString());
        return help;
    }();
    // The pointer stays valid for the rest of the program, because filled is static.
    return filled.c_str();
}

// Unlike helpText(), this is built anew on each call, so it follows the language in use at that
// moment.
QString versionText()
{
    const char *tail = kVersionTail;
    switch (messageLanguage()) {
    case Language::English:
        break;
    case Language::Japanese:
        tail = kJapaneseVersionTail;
        break;
    }
    // DEDAREZAVA_VERSION must expand to a string literal, because it is joined at compile time
    // with the literals beside it inside QStringLiteral.
    return QStringLiteral("dedarezava " DEDAREZAVA_VERSION "\n") + QString::fromUtf8(tail);
}
