/*
 * Parses the state file afresh on each call, and the first line that starts with `console` and the
 * address decides: the answer is false if one of its words is exactly power=off.
 */
#include "WorldFakes.h"

#include "ScenarioScript.h"

#include <QFile>

bool ConsoleSwitchedOn(const QString& statePath, const QString& address) {
    QFile file(statePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& bytes : file.readAll().split('\n')) {
        QList<Token> words;
        QString error;
        if (!SplitWords(QString::fromUtf8(bytes).trimmed(), words, error) || words.size() < 2 ||
            words.at(0).text != QLatin1String("console") || words.at(1).text != address) {
            continue;
        }
        for (const Token& word : words) {
            if (word.text == QLatin1String("power=off")) {
                return false;
            }
        }
        return true;
    }
    // A file without a matching line counts as switched off.
    return false;
}
