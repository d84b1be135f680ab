// CHD images as sources of installs: which files are CHDs, where they are unpacked, and what the
// user is told when one cannot be.
#pragma once
#include "chd/ChdUnpack.h"

#include <QString>

// True for a file name ending in ".chd" (any case).
bool IsChdPath(const QString& path);
// The unpack folder: the one chosen in the settings ("UnpackFolder"), else the cache folder.
QString ChdUnpackFolder();
// The warning for an unpack that did not give an image; empty for one that was canceled.
QString ChdUnpackProblem(const chd::UnpackResult& result, const QString& chdPath);
