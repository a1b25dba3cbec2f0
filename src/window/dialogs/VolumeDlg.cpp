/*
 * Builds the volume dialog: two identical 0 to 255 sliders, an Ok button that accepts and a Cancel
 * button that rejects. Only the music slider has a handler here. Each change of its value sets the
 * music volume through BASS on MusicStream. MusicStream refers to the main window's stream handle,
 * so each change uses whatever stream is current at that moment.
 */
#include "window/dialogs/VolumeDlg.h"

#include "window/dialogs/dialog_kit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace
{
// Ticks and page steps are both 15, so 255 spans 17 tick intervals, and Page Up/Down moves one
// tick.
QSlider *TrackBar(QWidget *parent, int top)
{
    auto *bar = new QSlider(Qt::Horizontal, parent);
    bar->setGeometry(62, top, 265, 30);
    bar->setRange(0, 255);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(15);
    bar->setPageStep(15);
    bar->setCursor(Qt::PointingHandCursor);
    return bar;
}
} // namespace

// CustomizeWindowHint drops the default title bar buttons; only the title, the system menu and the
// close button are added back.
TVolumeForm::TVolumeForm(QWidget *parent, const HSTREAM &musicStream)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      MusicStream(musicStream)
{
    setModal(true);
    setFont(DialogFont());
    setFixedSize(353, 149);

    SoundMusicGroupBox = new QGroupBox(this);
    SoundMusicGroupBox->setGeometry(8, 8, 337, 98);
    SoundLabel = new QLabel(SoundMusicGroupBox);
    SoundLabel->setGeometry(12, 28, 46, 16);
    TrackBarSound = TrackBar(SoundMusicGroupBox, 22);
    MusicLabel = new QLabel(SoundMusicGroupBox);
    MusicLabel->setGeometry(12, 64, 46, 16);
    TrackBarMusic = TrackBar(SoundMusicGroupBox, 58);
    // Setting the slider's starting value from outside also fires this, so the music volume is set
    // to that value at once.
    connect(TrackBarMusic, &QSlider::valueChanged, this, &TVolumeForm::TrackBarMusicChange);

    OkBitBtn = NewOkButton(this, QRect(160, 116, 89, 25));
    CancelBitBtn = new QPushButton(this);
    CancelBitBtn->setGeometry(256, 116, 89, 25);
    CancelBitBtn->setCursor(Qt::PointingHandCursor);
    CancelBitBtn->setIcon(ClearGlyph());
    // With autoDefault off, Cancel never becomes the default button when it has the focus, so
    // Enter still goes to Ok.
    CancelBitBtn->setAutoDefault(false);
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void TVolumeForm::FormCreate()
{
    setWindowTitle(QStringLiteral("Setup sound and music volumes"));
    SoundMusicGroupBox->setTitle(QStringLiteral("Sound and music volumes"));
    SoundLabel->setText(QStringLiteral("Sound"));
    MusicLabel->setText(QStringLiteral("Music"));
    OkBitBtn->setText(QStringLiteral("Ok"));
    CancelBitBtn->setText(QStringLiteral("Cancel"));
}

void TVolumeForm::TrackBarMusicChange()
{
    // A handle of 0 means no music is loaded, and nothing is set. The volume is value / 256: 128
    // gives 0.5, and 255 gives about 0.996.
    if (MusicStream != 0)
        BASS_ChannelSetAttribute(MusicStream, BASS_ATTRIB_VOL,
                                 static_cast<float>(TrackBarMusic->value()) / 256.0f);
}
