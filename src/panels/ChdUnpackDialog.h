#pragma once
#include "chd/ChdUnpack.h"

#include <QString>

class QProgressDialog;
class QWidget;

// Unpacks a CHD so that its disc can be read, under a window-modal progress dialog opened with
// open(): "Unpacking <file name>...", chdman's percentage where it prints one, else a busy bar,
// and Cancel, which ends chdman and removes what it wrote.
namespace ChdUnpackDialog {

// Unpacks with a dialog of its own; returns when the unpack has ended.
chd::UnpackResult Unpack(QWidget* parent, const QString& chdPath);
// Unpacks under a dialog that is already open (a batch's): its label names the unpack and its
// Cancel ends it; its bar is left to the batch.
chd::UnpackResult UnpackUnder(QProgressDialog* dialog, const QString& chdPath);
// The dialog of the unpack under way, else nullptr.
QProgressDialog* Current();

} // namespace ChdUnpackDialog
