/*
 * Recognises CHD images by file name, finds the folder they are unpacked into and words the
 * warning for an unpack that failed, naming the image by its file name only.
 */
#include "jobs/ChdImages.h"

#include "chd/UnpackedImages.h"
#include "shell/GuiSettings.h"

#include <QFileInfo>

bool IsChdPath(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("chd"), Qt::CaseInsensitive) == 0;
}

QString ChdUnpackFolder() {
    return chd::UnpackFolder(ReadSetting(QStringLiteral("UnpackFolder")));
}

namespace {
QString gigabytes(qint64 bytes) {
    // Counts in units of 1024 cubed with one decimal: 1610612736 bytes gives "1.5 GB".
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0), 'f', 1) +
           QStringLiteral(" GB");
}
} // namespace

QString ChdUnpackProblem(const chd::UnpackResult& result, const QString& chdPath) {
    using End = chd::UnpackResult::End;
    const QString name = QFileInfo(chdPath).fileName();
    switch (result.end) {
    case End::Unpacked:
    case End::Canceled:
        return {};
    case End::ChdmanMissing:
        return chd::MissingChdmanText();
    case End::NoSpace:
        // One arg call takes all four texts, so a "%2" inside a file name is not itself filled in.
        return QStringLiteral("There is not enough free space to unpack %1: it needs %2, %3 is free "
                              "in %4.")
            .arg(name, gigabytes(result.neededBytes), gigabytes(result.freeBytes),
                 ChdUnpackFolder());
    case End::Failed:
    case End::FolderFailed:
        // Both leave the switch for the general message, which carries result.line as the reason.
        break;
    }
    return QStringLiteral("chdman could not unpack %1: %2").arg(name, result.line);
}
