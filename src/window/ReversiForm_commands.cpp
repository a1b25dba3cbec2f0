// Whether each command may run now. The window's handlers ask these rules themselves, as do the places
// that switch the menu items and buttons, so a command that arrives by any way (a shortcut, a press that
// reached a disabled button, a timer, a call from inside a wait) acts only when its control could. A
// closing window runs none of them.
#include "engine/engine_unit.h"
#include "engine/move_history.h"
#include "presentation/board_view.h"
#include "window/NetLink.h"
#include "window/ReversiForm.h"

TReloadScope::TReloadScope(TReversiForm &form) : form(form)
{
    form.reloading = true;
    form.View->Suspended = true;
    if (form.Net) form.Net->Hold();
}

TReloadScope::~TReloadScope()
{
    form.reloading = false;
    form.View->Suspended = false;
    if (form.Net) form.Net->Release();
}

bool TReversiForm::NewGameAllowed() const
{
    // Off while the engine searches; a new game may replace a position whose answer waits for a flip.
    return !closing && !EngineRunning && !reloading;
}

bool TReversiForm::HintAllowed() const
{
    return !closing && History && !NetGame && !TurnInProgress();
}

bool TReversiForm::OptionsAllowed() const
{
    return !closing && !EngineRunning && !reloading;
}

bool TReversiForm::StyleAllowed() const
{
    // One reload at a time.
    return !closing && !reloading;
}

bool TReversiForm::UndoAllowed() const
{
    // Off in a network game, and from a move against the computer until its answer is on the board.
    return !closing && History && !NetGame && !TurnInProgress();
}

bool TReversiForm::ContinueAllowed() const
{
    // Only while browsing, which no turn runs during.
    return !closing && UndoRedoF && History && !TurnInProgress();
}

bool TReversiForm::SaveAllowed() const
{
    return !closing && History && !NetGame;
}

bool TReversiForm::OpenAllowed() const
{
    return DropAllowed() && !NetGame;
}

bool TReversiForm::DropAllowed() const
{
    // A drop during a network game asks first whether to end it.
    return !closing && History && !TurnInProgress() && !loadingMatch;
}

bool TReversiForm::CallAllowed() const
{
    return !closing && Net && !Net->Conversation.State().PeerLinked;
}

bool TReversiForm::ListenAllowed() const
{
    // A call being opened keeps listening closed until it has connected or failed: a caller taken meanwhile
    // would share the line with the copy called.
    return CallAllowed() && !Net->Conversation.State().justconnecting;
}
