#pragma once
#include <QString>

// The tool finds a game by a title of at most this many bytes; a longer one is stored but
// listed run into the startup column, and past 160 bytes it overwrites the game's header.
constexpr qsizetype kMaxGameNameBytes = 64;

// The message for a game name over the tool's limit, counted in bytes of the encoded text;
// empty when the name fits.
QString GameNameLengthProblem(const QString& name);
// False for a startup file name the tool would split, merge or read as an option: one with a
// blank or a double quote, or one starting with "+", "*", "@", "-" or "0x". Empty is valid.
bool StartupFileIsValid(const QString& startup);
// The message shown for a startup file name that is not valid.
QString InvalidStartupText();

// The x.zso beside an x.iso, x.cue or x.bin: the tool's current builds install that file in the
// image's place without a word (when it opens as an image). "" when there is no such file or the
// image is of another kind.
QString ZsoSibling(const QString& imagePath);
// "hdl_dump will install x.zso instead of x.iso, because it lies in the same folder. Move or
// rename one of them."
QString ZsoSiblingText(const QString& imagePath, const QString& zsoPath);
