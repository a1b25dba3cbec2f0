// The music player: every ".OGG" file of the music folder, one after the other in an endless loop, watched
// by a 250 ms timer; the music switch, the hold while the window is minimised, the music folder chooser
// and the volume dialog.
#include "platform/MusicFolder.h"
#include "window/ReversiForm.h"
#include "window/dialogs/VolumeDlg.h"
#include "window/dialogs/message_boxes.h"

#include <QFileDialog>
#include <QSlider>
#include <QTimer>

namespace
{
float MusicLevel(std::int32_t volume)
{
    return static_cast<float>(volume) / 256.0f;
}
} // namespace

void TReversiForm::MusicStop()
{
    if (MusicStream != 0) BASS_ChannelStop(MusicStream);
    MusicPaused = true;
}

void TReversiForm::MusicPlay()
{
    if (MusicStream != 0) {
        const std::int32_t volume = MusicPreview ? MusicPreview->value() : Settings.MusicVolume;
        BASS_ChannelSetAttribute(MusicStream, BASS_ATTRIB_VOL, MusicLevel(volume));
        BASS_ChannelPlay(MusicStream, false);
    }
    MusicPaused = false;
}

void TReversiForm::MusicPingTimerTimer()
{
    if (!Sound.SOUND_Inited) return;
    MusicPingTimer->stop();
    if (MusicStream != 0) {
        if (BASS_ChannelIsActive(MusicStream) != BASS_ACTIVE_STOPPED || MusicPaused) {
            MusicPingTimer->start();
            return;
        }
        // The file has ended.
        BASS_StreamFree(MusicStream);
        MusicStream = 0;
    }
    if (!MusicSearchRecord) MusicSearchRecord = std::make_shared<TFolderSearch>();
    TFolderSearch &search = *MusicSearchRecord;
    if (FindFirstOk && !search.FindNext()) {
        FindFirstOk = false;
        search.FindClose();
    }
    // After the last entry the folder starts again from its first one.
    if (!FindFirstOk && search.FindFirst(Settings.MusicFolder)) FindFirstOk = true;
    if (FindFirstOk && IsMusicFile(search.Current())) {
        const HSTREAM stream = BASS_StreamCreateFile(search.Current().filePath().toStdString());
        if (stream != 0) {
            MusicStream = stream;
            // Without the music switch the file is held, ready to play when music is switched on; in a
            // minimised window it waits for the restore, which plays it.
            if (MusicOn && !wasMinimized)
                MusicPlay();
            else
                MusicStop();
        }
    }
    MusicPingTimer->start();
}

void TReversiForm::Musicsource1Click()
{
    const QString old = Settings.MusicFolder;
    const QString chosen = QFileDialog::getExistingDirectory(this, QString(), Settings.MusicFolder);
    // A window closed meanwhile has written its settings: it asks nothing more and keeps its music.
    if (closing) return;
    if (!chosen.isEmpty()) {
        Settings.MusicFolder = chosen;
    } else {
        if (!AskYesNo(this, QStringLiteral("New music folder is not selected.\nSetup default music folder?")))
            return;
        Settings.MusicFolder = DataFolder() + QStringLiteral("/MUSIC");
    }
    if (Settings.MusicFolder != old) {
        // The music stops at once; the next tick starts on the new folder's first entry.
        if (MusicStream != 0) BASS_StreamFree(MusicStream);
        MusicStream = 0;
        if (MusicSearchRecord) MusicSearchRecord->FindClose();
        FindFirstOk = false;
    }
}

void TReversiForm::Soundvolume1Click()
{
    TVolumeForm dlg(this, MusicStream);
    dlg.TrackBarSound->setValue(Settings.SoundVolume);
    dlg.TrackBarMusic->setValue(Settings.MusicVolume);
    const QRect main = frameGeometry();
    dlg.move(main.left() + (main.width() - dlg.width()) / 2, main.top() + (main.height() - dlg.height()) / 2);
    MusicPreview = dlg.TrackBarMusic;
    const int result = dlg.exec();
    MusicPreview = nullptr;
    // A window closed meanwhile has written its settings: it takes no more, and the music goes back to the
    // volume written.
    if (result == QDialog::Accepted && !closing) {
        Settings.SoundVolume = dlg.TrackBarSound->value();
        Settings.MusicVolume = dlg.TrackBarMusic->value();
    }
    // After Cancel this takes back what the music bar let the player hear.
    if (MusicStream != 0)
        BASS_ChannelSetAttribute(MusicStream, BASS_ATTRIB_VOL, MusicLevel(Settings.MusicVolume));
}
