#include "interfacelook.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QTranslator>

#include <cstring>

namespace {

// The check boxes and radio buttons were laid out for a tighter gap between
// box and caption than Qt's styles leave.
class InterfaceStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        if (metric == PM_CheckBoxLabelSpacing || metric == PM_RadioButtonLabelSpacing)
            return 4;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Qt 6.4's Japanese file has the words for the kinds of entry in the file
// dialog's list (folder, drive, ...) only under the dialog's old context,
// not under the one Qt 6 asks with, so the list would show them in English.
// These are the words that file gives the dialog.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *,
                      int) const override
    {
        static const struct {
            const char *source;
            const char *text;
        } kKinds[] = {
            {"Drive", "ドライブ"},
            {"Folder", "フォルダ"},
            {"Shortcut", "ショートカット"},
            {"Unknown", "不明"},
        };
        if (std::strcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        for (const auto &kind : kKinds)
            if (std::strcmp(sourceText, kind.source) == 0)
                return QString::fromUtf8(kind.text);
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

void applyInterfaceLook()
{
    QApplication::setStyle(new InterfaceStyle);

    // That family does not exist here, and fontconfig's fallback would mix a
    // Latin and a Japanese font in one caption. Monapo keeps its glyph widths,
    // so the captions fit their controls as laid out; IPAPGothic is the same
    // kind of proportional Gothic, slightly wider.
    const QStringList gothic = {QStringLiteral("Monapo"), QStringLiteral("IPAPGothic")};
    QFont::insertSubstitutions(QString::fromUtf8("ＭＳ Ｐゴシック"), gothic);
    QFont::insertSubstitutions(QStringLiteral("MS PGothic"), gothic);
    QFont font(QString::fromUtf8("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    QApplication::setFont(font);
}

void loadJapaneseQtTexts(QApplication &app)
{
    // Asked last: the translator installed last answers first, so Qt's own
    // file keeps its say wherever it has the word.
    QApplication::installTranslator(new MissingQtTexts(&app));
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}
