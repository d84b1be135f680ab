#include "shell/WindowFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {
struct Families {
    QString window;
    QString activity;
};

QString firstInstalled(const QStringList& wanted, QFontDatabase::SystemFont fallback) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : wanted) {
        // Only a family that is really there: fontconfig would hand any name a substitute of
        // unknown width, and the captions are measured against one family.
        if (installed.contains(family, Qt::CaseInsensitive)) {
            return family;
        }
    }
    return QFontDatabase::systemFont(fallback).family();
}

const Families& families() {
    static const Families resolved{
        firstInstalled({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")},
                       QFontDatabase::GeneralFont),
        firstInstalled({QStringLiteral("Courier"), QStringLiteral("DejaVu Sans Mono")},
                       QFontDatabase::FixedFont),
    };
    return resolved;
}
} // namespace

void ResolveWindowFonts() { families(); }

QString WindowFontFamily() { return families().window; }

QFont WindowFont(bool compact) {
    QFont font(families().window);
    const bool tahoma = families().window.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0;
    // The stand-ins run about a tenth wider than Tahoma, so they are taken a size smaller to
    // keep the captions inside their twips-sized controls.
    font.setPointSizeF(tahoma ? (compact ? 8.0 : 8.25) : (compact ? 7.0 : 7.5));
    return font;
}

QFont ActivityFont() {
    QFont font(families().activity);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(9.75);
    return font;
}
