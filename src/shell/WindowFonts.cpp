#include "shell/WindowFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <initializer_list>

namespace {

struct Choice {
    QString family;
    qreal pointSize = 0;
};

// The installed families, read once. Asking the database about each wanted family in turn has
// the system's font configuration work out an alias for every one that is missing, which costs
// more at start than reading the whole list.
const QStringList& InstalledFamilies() {
    static const QStringList families = [] {
        QStringList names = QFontDatabase::families();
        // A family that more than one foundry makes is listed as "Family [Foundry]".
        for (QString& name : names) {
            const qsizetype foundry = name.indexOf(QLatin1String(" ["));
            if (foundry > 0 && name.endsWith(QLatin1Char(']'))) {
                name.truncate(foundry);
            }
        }
        return names;
    }();
    return families;
}

// The first of the families that is installed, or empty text.
QString FirstInstalled(std::initializer_list<const char*> families) {
    for (const char* family : families) {
        if (InstalledFamilies().contains(QLatin1String(family), Qt::CaseInsensitive)) {
            return QLatin1String(family);
        }
    }
    return {};
}

Choice ResolveWindowFont() {
    if (!FirstInstalled({"Tahoma"}).isEmpty()) {
        return {QStringLiteral("Tahoma"), 8.25};
    }
    // The usual stand-ins run about a tenth wider than Tahoma, so they are taken a size smaller
    // to keep the captions inside their twips-sized controls.
    QString family = FirstInstalled({"DejaVu Sans", "Liberation Sans", "Noto Sans", "FreeSans"});
    if (family.isEmpty()) {
        family = QGuiApplication::font().family();
    }
    return {family, 7.5};
}

Choice ResolveOutputFont() {
    QString family = FirstInstalled({"Courier", "DejaVu Sans Mono", "Liberation Mono",
                                     "Noto Sans Mono", "FreeMono"});
    if (family.isEmpty()) {
        family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }
    return {family, 9.75};
}

QFont Make(const Choice& choice, QFont::StyleHint hint) {
    QFont font(choice.family);
    font.setStyleHint(hint);
    font.setPointSizeF(choice.pointSize);
    return font;
}

} // namespace

QFont WindowFont(bool compact) {
    static const Choice choice = ResolveWindowFont();
    Choice chosen = choice;
    if (compact) {
        chosen.pointSize -= 0.5;
    }
    return Make(chosen, QFont::SansSerif);
}

QFont OutputFont() {
    static const Choice choice = ResolveOutputFont();
    return Make(choice, QFont::TypeWriter);
}
