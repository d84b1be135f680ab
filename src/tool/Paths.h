#pragma once
#include <QString>

// The program's own folder, always ending in "/".
QString AppDir();
// AppDir() + "hdl_dump".
QString ToolPath();
// AppDir() + "config.cfg".
QString ConfigPath();
// True for an existing regular file (symlinks followed); folders do not count.
bool FileExists(const QString& path);
// Replaces AppDir() for tests; an empty text restores the executable's folder.
void SetAppDirForTests(const QString& folder);
