#include "WorldFakes.h"

#include "ScenarioScript.h"

#include <QFile>

qint32 SimulatedEcho::EchoRequest(const QString& address, EchoReply& reply) {
    requests << address;
    const auto it = forced.constFind(address);
    const bool on = it != forced.constEnd() ? *it : consoleOn(address);
    reply.status = on ? 0 : 11010; // 11010: the request timed out
    reply.roundTripMs = on ? 1 : 0;
    return static_cast<qint32>(reply.status);
}

bool SimulatedEcho::consoleOn(const QString& address) const {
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
    return false;
}
