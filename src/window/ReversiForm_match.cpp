// Match files: saving the whole match, opening one from the Match menu, from the command line or by
// dropping it on the window, and restoring the board size, the players and the level it was played with.
#include "engine/engine_unit.h"
#include "engine/match_file.h"
#include "engine/move_history.h"
#include "window/MovesListBox.h"
#include "window/NetLink.h"
#include "window/ReversiForm.h"
#include "window/dialogs/message_boxes.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

namespace
{
std::filesystem::path PathOf(const QString &fileName)
{
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}
} // namespace

QString TReversiForm::AskMatchFileName(bool save)
{
    // A fresh dialog each time, opening in the folder of the last match saved or opened.
    QFileDialog dialog(this, save ? QStringLiteral("Save...") : QStringLiteral("Open..."), MatchFolder);
    dialog.setNameFilter(QStringLiteral("Velto Reversi games (*.vlg)"));
    dialog.setDefaultSuffix(QStringLiteral("vlg"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString name = dialog.selectedFiles().first();
    MatchFolder = QFileInfo(name).absolutePath();
    return name;
}

void TReversiForm::ListMenuSaveClick()
{
    if (!SaveAllowed()) return;
    const QString name = AskMatchFileName(true);
    // A network game agreed while the dialog was open is not saved.
    if (name.isEmpty() || !SaveAllowed()) return;
    // The whole history is written, whatever position is shown.
    const MatchFileResult saved = History->SaveToFile(PathOf(name));
    if (!saved) ShowError(this, QString::fromStdString(saved.Error));
}

void TReversiForm::ListMenuLoadClick()
{
    // The command line's match opens at the first activation, whatever the menu item shows; the menu's
    // Open follows its item's rule. The activation that follows a box of this command must not start it
    // again (loadingMatch).
    if (ForceLoadGame ? !DropAllowed() : !OpenAllowed()) return;
    loadingMatch = true;
    if (!AbandonNetworkGame()) {
        loadingMatch = false;
        return;
    }
    if (ForceLoadGame) {
        // The match named on the command line, once, without a dialog.
        ForceLoadGame = false;
        const TGameMark waiting = MarkGame();
        if (LoadMatch(ForceLoadGameStr)) {
            SpeedButtonFromEndClick();
        } else if (StillOn(waiting)) {
            // (Unless a network game began while the error was shown.)
            // Without the match the game starts as it would have without it.
            LeaveBrowsing();
            StartFirstTurn();
            DrawBoard();
            RepaintBoard();
        }
    } else {
        const QString name = AskMatchFileName(false);
        // A call taken while the dialog was open is asked about as before opening the dialog.
        if (!name.isEmpty() && AbandonNetworkGame() && LoadMatch(name)) SpeedButtonFromEndClick();
    }
    loadingMatch = false;
}

bool TReversiForm::LoadMatch(const QString &fileName)
{
    // A turn works on the board stack, the board routines and the settings that loading replaces: no match
    // is opened while one is under way (the Match menu's Open is off meanwhile, and drops are refused), nor
    // during a network game. A closed window opens none: the dialog or question that named the match may
    // have let the close in.
    if (closing || !History || TurnInProgress() || NetGame) return false;
    const MatchFileResult loaded = History->LoadFromFile(PathOf(fileName));
    if (!loaded) {
        // Nothing changed; the list keeps marking the shown position.
        MovesListBox->SetSelection(History->Position);
        ShowError(this, QString::fromStdString(loaded.Error));
        return false;
    }
    // Help marks still playing belong to the game replaced: its legal squares and its last move's discs.
    // They end on the board they were asked for, which the live board still is until the match is set up.
    EraseHelpMarks();
    update();
    if (History->Size != BoardSize) {
        // The match was played on the other board size: the keyboard cursor starts again at the top-left
        // square, and the pictures and the window are made for the new squares behind the loading panel.
        NewPosX = 0;
        NewPosY = 0;
        BoardSize = History->Size;
        const TGameMark opened = MarkGame();
        RelayoutSkins(FigureSet, HelpSet, BorderSet, true);
        // A failure is shown in a box, which lets events through: a network game agreed meanwhile has
        // replaced the match with its own history, also one that has ended since and left a local game.
        if (closing || !StillOn(opened)) return false;
    }
    GameOver = false;
    SideToMove = White;
    SelectBoardProcs();
    InitBoard();
    DisableUndoButtons();
    UpdateUndoButtons();
    History->RewindToStart();
    ShowMoveNumber();
    RefreshPositionStatus();
    DrawBoard();
    RepaintBoard();
    UndoRedoF = true;
    SpeedButtonFromThis->setEnabled(true);
    SpeedButtonFromEnd->setEnabled(true);
    HelpMoveNoMoves1st = true;
    return true;
}

namespace
{
// A dropped match is only read, so the drag is taken as a copy whatever its source proposes: a move would
// tell the source that the file is the window's now, and leave its removal to the source. A source that
// offers nothing but a move keeps its file.
bool TakeAsCopy(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls() || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}
} // namespace

void TReversiForm::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void TReversiForm::dragMoveEvent(QDragMoveEvent *event)
{
    // While a turn is under way the window takes no match: the pointer says so. Each move over the window
    // proposes the action anew (the modifier keys change it): it stays a copy.
    if (DropAllowed())
        TakeAsCopy(event);
    else
        event->ignore();
}

void TReversiForm::dropEvent(QDropEvent *event)
{
    if (!TakeAsCopy(event)) return;
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    WMDropFiles(files);
}

bool TReversiForm::AbandonNetworkGame()
{
    if (!Net || !Net->Conversation.State().connectflag) return true;
    const TPeerConversation &talk = Net->Conversation;
    const std::uint64_t link = talk.Link();
    if (!AskYesNo(this, QStringLiteral("NETWORK: Do you want abort network game?"))) return false;
    // The question waited: the peer may have left meanwhile (nothing is left to abandon), and another
    // may have called and been taken, whose game nobody was asked about.
    if (talk.Link() != link) return !talk.State().connectflag;
    NetMenuDisconnectClick();
    return true;
}

void TReversiForm::WMDropFiles(const QStringList &files)
{
    // Only the first file counts.
    if (files.isEmpty() || !DropAllowed()) return;
    const QString name = files.first();
    if (!HasMatchFileSignature(PathOf(name))) {
        // Files that are not matches are ignored; a folder, an unreadable file or one too short to hold a
        // signature is named with the reason.
        const QFileInfo info(name);
        if (info.isFile() && info.isReadable() && info.size() >= 4) return;
        LoadMatch(name);
        return;
    }
    loadingMatch = true;
    if (AbandonNetworkGame() && LoadMatch(name)) SpeedButtonFromEndClick();
    loadingMatch = false;
}
