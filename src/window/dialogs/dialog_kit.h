// Small pieces shared by the game's dialogs: glyphs drawn in code for bitmap buttons, the common font, and
// the Enter/Esc key handling of controls.
#pragma once

#include "window/window_layer.h"

#include <QFont>
#include <QIcon>

class QDialog;
class QPushButton;
class QRect;
class QWidget;

// A green check mark, as on "Ok" buttons.
QIcon OkGlyph();
// A red cross, as on buttons that clear something.
QIcon ClearGlyph();
// Tahoma, 11 pixels (the closest installed family where Tahoma is missing).
QFont DialogFont();

// Enter or Esc pressed while control has the focus closes dialog (Enter accepts, Esc rejects).
void CloseOnEnterOrEsc(QWidget *control, QDialog *dialog);

// The dialog's default button with the check glyph and the hand cursor: it accepts the dialog, and Enter or
// Esc on it closes the dialog.
QPushButton *NewOkButton(QDialog *dialog, const QRect &geometry);
