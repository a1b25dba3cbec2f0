// The game's message boxes: a Yes/No question, a plain message and a failure with its reason. Each is modal
// over its parent and shows the fixed English text it is given.
#pragma once

#include "window/window_layer.h"

#include <QString>

class QWidget;

// A question with the buttons Yes and No; true only when the answer is Yes (closing the box counts as No).
bool AskYesNo(QWidget *parent, const QString &text);
// A plain message with an OK button.
void ShowMessage(QWidget *parent, const QString &text);
// Why something failed, with an OK button.
void ShowError(QWidget *parent, const QString &text);
