// The game's message boxes: a Yes/No question, a plain message, a failure with its reason, and the save of
// the settings that offers to try again when it fails. Each is modal over its parent and shows the fixed
// English text it is given.
#pragma once

#include "platform/registry.h"
#include "window/window_layer.h"

#include <QString>
#include <functional>

class QWidget;

// A question with the buttons Yes and No; true only when the answer is Yes (closing the box counts as No).
bool AskYesNo(QWidget *parent, const QString &text);
// A plain message with an OK button.
void ShowMessage(QWidget *parent, const QString &text);
// Why something failed, with an OK button.
void ShowError(QWidget *parent, const QString &text);

// What SaveSettings does when the write fails: tell the player and offer to try again, or drop the values
// (the program is ending and asks nothing). DropAtOnce also does not wait for a lock another program
// holds: the program has waited for it once already.
enum class SaveFailure { Ask, Drop, DropAtOnce };

// Writes values into the user's settings store: write sets them on a freshly opened key, which is then
// written out in one write of the file. When that fails (which it does in a bounded time, whatever the
// lock, the folder or the disk) and onFailure is Ask, a failure box says why and offers Retry (once the
// player has put it right, everything is written again) and Discard. Once the player has discarded, later
// failures in the same run are not told (FlushSettings). True when the values were written.
bool SaveSettings(QWidget *parent, const std::function<void(Registry &)> &write,
                  SaveFailure onFailure = SaveFailure::Ask);
