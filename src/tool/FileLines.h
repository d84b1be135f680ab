#pragma once
#include <QByteArrayView>
#include <QList>

// The lines of a settings file the user may have edited anywhere: a line ends at LF, at CR LF or
// at a lone CR (an editor of the old Mac convention), so all three read alike. Text after the
// last end is a line of its own when it is not empty. The lines point into the text.
QList<QByteArrayView> SplitFileLines(QByteArrayView text);
