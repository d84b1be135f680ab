// Where unpacked CHD images live: one folder per CHD, named by the CHD's place, size and time,
// inside the unpack folder. Only folders of that form are ever removed, so a folder chosen by
// the user may hold other files.
#pragma once
#include <QString>

namespace chd {

// The unpack folder: the one chosen in the settings, else $XDG_CACHE_HOME/ps2deck/unpacked
// ($HOME/.cache where XDG_CACHE_HOME is unset or not absolute).
QString UnpackFolder(const QString& chosen);

// The folder inside `folder` that holds this CHD's unpacked image. A changed CHD gets another.
QString ImageFolderOf(const QString& chdPath, const QString& folder);
// The image to read and install (its .cue, or its .iso), when this CHD is unpacked whole in
// `folder`; empty otherwise.
QString UnpackedImage(const QString& chdPath, const QString& folder);
// Removes this CHD's unpacked image from `folder`, if there is one.
void RemoveUnpacked(const QString& chdPath, const QString& folder);

// Notes an image folder this run made, for RemoveUnpackedOfThisRun.
void NoteMadeThisRun(const QString& imageFolder);
// Removes every image folder this run unpacked that is still there (at exit).
void RemoveUnpackedOfThisRun();
// Removes image folders (whole or cut short) in `folder` last changed more than a day ago:
// what a run that did not end normally left behind.
void RemoveOldUnpacked(const QString& folder);

// True for the name of an image folder (or one being filled) of this program.
bool IsImageFolderName(const QString& name);
// The suffix of a folder still being filled; it is renamed without it once chdman succeeded.
inline constexpr char kPartSuffix[] = ".part";

// The message when chdman is not installed.
QString MissingChdmanText();

} // namespace chd
