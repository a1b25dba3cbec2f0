// The volume dialog: two track bars, 0 to 255, for the sound effects and the music. Moving the music bar
// sets the playing music's volume at once, so the player hears the choice; the effects bar acts only when
// the dialog is confirmed.
#pragma once

#include "window/window_layer.h"

#include "platform/bass_audio.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

class TVolumeForm : public QDialog
{
    Q_OBJECT

  public:
    // musicStream is the main window's current music stream (0 while there is none), read at each change.
    TVolumeForm(QWidget *parent, const HSTREAM &musicStream);

    QGroupBox *SoundMusicGroupBox;
    QLabel *SoundLabel;
    QLabel *MusicLabel;
    QSlider *TrackBarSound;
    QSlider *TrackBarMusic;
    QPushButton *OkBitBtn;
    QPushButton *CancelBitBtn;

  private:
    void FormCreate();
    void TrackBarMusicChange();

    const HSTREAM &MusicStream;
};
