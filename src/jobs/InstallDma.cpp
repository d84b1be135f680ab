#include "jobs/InstallDma.h"

#include "interpret/TextRules.h"

namespace {

// Reads a quoted word starting at text[i] == '"'; i ends after the closing quote (or at the end).
QString readQuoted(const QString& text, qsizetype& i) {
    QString out;
    ++i;
    while (i < text.size() && text.at(i) != QLatin1Char('"')) {
        QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            switch (next.unicode()) {
            case '\\': c = QLatin1Char('\\'); ++i; break;
            case '"': c = QLatin1Char('"'); ++i; break;
            case 'n': c = QLatin1Char('\n'); ++i; break;
            case 'r': c = QLatin1Char('\r'); ++i; break;
            case 't': c = QLatin1Char('\t'); ++i; break;
            default: break;
            }
        }
        out += c;
        ++i;
    }
    if (i < text.size()) {
        ++i;
    }
    return out;
}

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

} // namespace

const std::array<DmaChoice, 9>& DmaChoices() {
    static const std::array<DmaChoice, 9> choices{{{"Tool default", ""},
                                                   {"UDMA 0", "*u0"},
                                                   {"UDMA 1", "*u1"},
                                                   {"UDMA 2", "*u2"},
                                                   {"UDMA 3", "*u3"},
                                                   {"UDMA 4", "*u4"},
                                                   {"MDMA 0", "*m0"},
                                                   {"MDMA 1", "*m1"},
                                                   {"MDMA 2", "*m2"}}};
    return choices;
}

bool IsValidDma(const QString& argument) {
    for (const DmaChoice& choice : DmaChoices()) {
        if (*choice.argument && argument == QLatin1String(choice.argument)) {
            return true;
        }
    }
    return false;
}

std::optional<QString> ReadToolConfValue(const QString& text, const QString& key) {
    std::optional<QString> found;
    for (QString line : interpret::SplitLinesLf(text)) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        qsizetype i = 0;
        while (i < line.size() && isBlank(line.at(i))) {
            ++i;
        }
        QString lineKey;
        if (i < line.size() && line.at(i) == QLatin1Char('"')) {
            lineKey = readQuoted(line, i);
            while (i < line.size() && line.at(i) != QLatin1Char('=')) {
                ++i;
            }
        } else {
            const qsizetype eq = line.indexOf(QLatin1Char('='), i);
            if (eq < 0) {
                continue;
            }
            lineKey = line.mid(i, eq - i).trimmed();
            i = eq;
        }
        if (i >= line.size() || lineKey != key) {
            continue;
        }
        ++i; // the "="
        while (i < line.size() && isBlank(line.at(i))) {
            ++i;
        }
        found = i < line.size() && line.at(i) == QLatin1Char('"') ? readQuoted(line, i)
                                                                  : line.mid(i).trimmed();
    }
    return found;
}

QString DefaultDmaFromConf(const QString& confText) {
    const std::optional<QString> value =
        ReadToolConfValue(confText, QStringLiteral("default_dma"));
    if (value && IsValidDma(*value)) {
        return *value;
    }
    return QStringLiteral("*u4");
}
