// The music player through the real window, with SDL's dummy audio device: the folder's ".OGG" files play
// one after the other, music held while switched off or minimised, the volume dialog and the folder
// chooser.
#include "options_fixture.h"

#include "platform/MusicFolder.h"
#include "platform/bass_audio.h"
#include "window/dialogs/VolumeDlg.h"

#include <QFileDialog>
#include <QSlider>
#include <QTemporaryDir>
#include <SDL_mixer.h>
#include <sys/stat.h>

namespace
{
// The music line's volume in the mixer's steps (0..128).
int MixerMusicVolume()
{
    return Mix_VolumeMusic(-1);
}
} // namespace

class MusicTest : public OptionsTest
{
  protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        ASSERT_TRUE(folder.isValid());
    }

    // Short files of the game's own sounds under music names.
    void MakeFolder(const QDir &dir, const std::vector<std::pair<const char *, const char *>> &files)
    {
        QDir().mkpath(dir.path());
        const QString data = ProgramFolderForTests() + "/DATA/";
        for (auto [name, source] : files)
            ASSERT_TRUE(QFile::copy(data + source, dir.filePath(name)));
    }

    // Starts the window on the folder; music on or off.
    bool StartMusic(const QString &musicFolder, bool on)
    {
        Start({{"options/music_folder", musicFolder}, {"options/musef", on ? "yes" : "no"}});
        if (!In().Sound.SOUND_Inited) return false;
        return WaitUntil([&] { return In().MusicStream != 0; });
    }

    static void Pause(int ms)
    {
        WaitUntil([] { return false; }, ms);
    }

    bool Playing() const { return BASS_ChannelIsActive(In().MusicStream) == BASS_ACTIVE_PLAYING; }

    QTemporaryDir folder;
};

TEST_F(MusicTest, TheFoldersOggFilesPlayOneAfterTheOtherEndlessly)
{
    const QDir dir(folder.path());
    MakeFolder(dir, {{"a.ogg", "message.ogg"}, {"B.OGG", "move.ogg"}, {"c.mp3", "stmove.ogg"}});
    ASSERT_TRUE(dir.mkdir("x.ogg"));                                             // a folder
    ASSERT_EQ(mkfifo(dir.filePath("y.ogg").toLocal8Bit().constData(), 0600), 0); // a pipe: never opened
    ASSERT_TRUE(QFile::link(dir.filePath("a.ogg"), dir.filePath("z.ogg")));      // a link
    if (!StartMusic(folder.path(), true)) GTEST_SKIP() << "no audio device";
    QStringList played;
    HSTREAM last = 0;
    const bool done = WaitUntil(
        [&] {
            if (In().MusicStream != 0 && In().MusicStream != last) {
                last = In().MusicStream;
                played << In().MusicSearchRecord->Name();
                EXPECT_TRUE(Playing() || BASS_ChannelIsActive(last) == BASS_ACTIVE_STOPPED);
            }
            return played.size() >= 5;
        },
        15000);
    ASSERT_TRUE(done) << played.join(' ').toStdString();
    EXPECT_EQ(played, QStringList({"a.ogg", "B.OGG", "a.ogg", "B.OGG", "a.ogg"}));
}

TEST_F(MusicTest, MusicOffHoldsTheFirstFileAndMinimisingHoldsThePlayingOne)
{
    const QString music = ProgramFolderForTests() + "/DATA/MUSIC";
    if (!StartMusic(music, false)) GTEST_SKIP() << "no audio device or no music";
    const HSTREAM first = In().MusicStream;
    EXPECT_TRUE(In().MusicPaused);
    EXPECT_FALSE(Playing());
    Pause(600);
    EXPECT_EQ(In().MusicStream, first); // held, not skipped

    In().Music1->trigger();
    EXPECT_TRUE(Playing());
    form->AppOnMin();
    EXPECT_FALSE(Playing());
    Pause(600);
    EXPECT_EQ(In().MusicStream, first);
    form->AppOnRest();
    EXPECT_TRUE(Playing());
    EXPECT_EQ(In().MusicStream, first);

    // Restoring with music off does not play; the settings dialog switches it like the menu.
    In().Music1->trigger();
    form->AppOnMin();
    form->AppOnRest();
    EXPECT_FALSE(Playing());
    Settings([](TSideDlg &d) {
        d.CheckBox6->setChecked(true);
        return true;
    });
    EXPECT_TRUE(Playing());
    EXPECT_TRUE(In().Music1->isChecked());
}

// The window is minimised while no file is open (at the start, between two files, after a folder change:
// the player goes through the folder's other entries a tick each). The file found meanwhile is held, not
// heard, and plays from its start when the window comes back.
TEST_F(MusicTest, AFileFoundWhileMinimisedWaitsForTheWindow)
{
    const QDir dir(folder.path());
    MakeFolder(dir, {{"z.ogg", "message.ogg"}});
    for (const char *name : {"a.jpg", "b.jpg", "c.txt", "d.ini"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Start({{"options/music_folder", folder.path()}, {"options/musef", "yes"}});
    if (!In().Sound.SOUND_Inited) GTEST_SKIP() << "no audio device";
    ASSERT_EQ(In().MusicStream, 0u);
    form->showMinimized();
    ASSERT_TRUE(WaitUntil([&] { return In().MusicStream != 0; }));
    EXPECT_FALSE(Playing());
    EXPECT_TRUE(In().MusicPaused);
    const HSTREAM found = In().MusicStream;
    Pause(600);
    EXPECT_EQ(In().MusicStream, found) << "held, not skipped";
    form->showNormal();
    EXPECT_TRUE(Playing());
    EXPECT_EQ(In().MusicStream, found);
}

TEST_F(MusicTest, TheVolumeDialogPreviewsTheMusicAndStoresOnOk)
{
    const QString music = ProgramFolderForTests() + "/DATA/MUSIC";
    if (!StartMusic(music, true)) GTEST_SKIP() << "no audio device or no music";
    EXPECT_EQ(MixerMusicVolume(), 60); // 120 / 256
    struct Case {
        bool ok;
        int sound, music, mixerDuring, mixerAfter;
        int soundAfter, musicAfter;
    };
    for (const Case &c : {Case{false, 100, 40, 20, 60, 225, 120}, Case{true, 100, 40, 20, 20, 100, 40}}) {
        SCOPED_TRACE(c.ok);
        int shown = 0;
        answerer.custom = [&](QWidget *w) {
            auto *dlg = qobject_cast<TVolumeForm *>(w);
            if (!dlg) return false;
            ++shown;
            EXPECT_EQ(dlg->windowTitle(), "Setup sound and music volumes");
            EXPECT_EQ(dlg->size(), QSize(353, 149));
            EXPECT_EQ(dlg->SoundLabel->text(), "Sound");
            EXPECT_EQ(dlg->MusicLabel->text(), "Music");
            EXPECT_EQ(dlg->TrackBarSound->maximum(), 255);
            EXPECT_EQ(dlg->TrackBarMusic->tickInterval(), 15);
            EXPECT_EQ(dlg->TrackBarSound->value(), In().Settings.SoundVolume);
            EXPECT_EQ(dlg->TrackBarMusic->value(), In().Settings.MusicVolume);
            dlg->TrackBarSound->setValue(c.sound);
            dlg->TrackBarMusic->setValue(c.music);
            EXPECT_EQ(MixerMusicVolume(), c.mixerDuring);
            (c.ok ? dlg->OkBitBtn : dlg->CancelBitBtn)->click();
            return true;
        };
        In().Soundvolume1->trigger();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(MixerMusicVolume(), c.mixerAfter);
        EXPECT_EQ(In().Settings.SoundVolume, c.soundAfter);
        EXPECT_EQ(In().Settings.MusicVolume, c.musicAfter);
    }
    form->close();
    EXPECT_EQ(StoredText("options", "sound_volume"), "100");
    EXPECT_EQ(StoredText("options", "music_volume"), "40");
}

// While the dialog is open the music is heard at the music bar's volume, also when the music starts again
// under it: the next file of the folder, or the music continued after the window was restored.
TEST_F(MusicTest, TheVolumeDialogsPreviewHoldsWhileTheMusicStartsAgain)
{
    const QDir dir(folder.path());
    MakeFolder(dir, {{"a.ogg", "message.ogg"}, {"b.ogg", "move.ogg"}});
    if (!StartMusic(folder.path(), true)) GTEST_SKIP() << "no audio device";
    struct Case {
        const char *name;
        std::function<bool()> startAgain;
    };
    const Case cases[] = {
        {"the next file",
         [&] {
             const HSTREAM first = In().MusicStream;
             return WaitUntil([&] { return In().MusicStream != 0 && In().MusicStream != first && Playing(); },
                              10000);
         }},
        {"restored",
         [&] {
             form->AppOnMin();
             form->AppOnRest();
             return Playing();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool started = false;
        int heard = -1;
        answerer.custom = [&](QWidget *w) {
            auto *dlg = qobject_cast<TVolumeForm *>(w);
            if (!dlg) return false;
            dlg->TrackBarMusic->setValue(40);
            started = c.startAgain();
            heard = MixerMusicVolume();
            dlg->CancelBitBtn->click();
            return true;
        };
        In().Soundvolume1->trigger();
        ASSERT_TRUE(started);
        EXPECT_EQ(heard, 20) << "the bar's 40 of 256";
        EXPECT_EQ(MixerMusicVolume(), 60) << "cancelled: the stored 120 again";
        EXPECT_EQ(In().Settings.MusicVolume, 120);
    }
}

TEST_F(MusicTest, ChoosingTheFolder)
{
    const QString standard = ProgramFolderForTests() + "/DATA/MUSIC";
    const QDir other(folder.filePath("other"));
    MakeFolder(other, {{"only.ogg", "endgame.ogg"}});
    if (!StartMusic(standard, true)) GTEST_SKIP() << "no audio device or no music";
    // The chooser: a folder to choose, or none (cancelled); then the question's reply.
    QString choose;
    answerer.custom = [&](QWidget *w) {
        if (auto *fd = qobject_cast<QFileDialog *>(w)) {
            EXPECT_EQ(QDir(fd->directory()).absolutePath(), QDir(In().Settings.MusicFolder).absolutePath());
            if (choose.isEmpty()) {
                fd->reject();
            } else {
                // selectFile leaves the name field alone while it has the focus.
                if (QWidget *focused = fd->focusWidget()) focused->clearFocus();
                fd->selectFile(choose);
                static_cast<QDialog *>(fd)->done(QDialog::Accepted);
            }
            return true;
        }
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            boxes << box->text();
            box->button(replies.isEmpty() ? QMessageBox::No : replies.takeFirst())->click();
            return true;
        }
        return false;
    };
    const QString question = "New music folder is not selected.\nSetup default music folder?";
    const HSTREAM playing = In().MusicStream;

    // Cancelled and No: nothing changes.
    In().Musicsource1->trigger();
    EXPECT_EQ(boxes, QStringList{question});
    EXPECT_EQ(In().Settings.MusicFolder, standard);
    EXPECT_EQ(In().MusicStream, playing);
    // Cancelled and Yes while the standard folder plays: the music goes on.
    replies = {QMessageBox::Yes};
    In().Musicsource1->trigger();
    EXPECT_EQ(In().MusicStream, playing);
    EXPECT_TRUE(Playing());

    // Another folder: the music stops at once and the new folder's file follows.
    choose = other.path();
    In().Musicsource1->trigger();
    EXPECT_EQ(QDir(In().Settings.MusicFolder).absolutePath(), other.absolutePath());
    EXPECT_EQ(In().MusicStream, 0u);
    EXPECT_FALSE(In().FindFirstOk);
    ASSERT_TRUE(WaitUntil([&] { return In().MusicStream != 0; }));
    EXPECT_EQ(In().MusicSearchRecord->Name(), "only.ogg");

    // Cancelled and Yes: back to the standard folder.
    choose.clear();
    replies = {QMessageBox::Yes};
    In().Musicsource1->trigger();
    EXPECT_EQ(In().Settings.MusicFolder, standard);
    EXPECT_EQ(In().MusicStream, 0u);
    form->close();
    EXPECT_EQ(StoredText("options", "music_folder"), standard);
}

// The window closes (the session ends) while the volume dialog or the music folder chooser is open, and
// writes its settings then. It takes nothing from the dialog afterwards and asks nothing more: the settings
// it holds stay those it wrote.
TEST_F(MusicTest, AWindowClosedWhileAMusicDialogIsOpenTakesNothingFromIt)
{
    const QDir other(folder.filePath("other"));
    MakeFolder(other, {{"only.ogg", "endgame.ogg"}});
    struct Case {
        const char *what;
        TMenuItemOf command;
        std::function<void(QDialog *)> answer;
    };
    const Case cases[] = {
        {"the volumes confirmed", [](const auto &in) { return in.Soundvolume1; },
         [](QDialog *d) {
             auto *dlg = static_cast<TVolumeForm *>(d);
             dlg->TrackBarSound->setValue(100);
             dlg->TrackBarMusic->setValue(40);
             dlg->OkBitBtn->click();
         }},
        {"another folder chosen", [](const auto &in) { return in.Musicsource1; },
         [&other](QDialog *d) {
             auto *fd = static_cast<QFileDialog *>(d);
             if (QWidget *focused = fd->focusWidget()) focused->clearFocus();
             fd->selectFile(other.path());
             d->done(QDialog::Accepted);
         }},
        {"no folder chosen", [](const auto &in) { return in.Musicsource1; }, [](QDialog *d) { d->reject(); }},
    };
    const auto hands = answerer.custom;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        answerer.custom = [this, &c, hands](QWidget *w) {
            if (!qobject_cast<TVolumeForm *>(w) && !qobject_cast<QFileDialog *>(w)) return hands(w);
            form->close();
            c.answer(static_cast<QDialog *>(w));
            return true;
        };
        c.command(In())->trigger();
        answerer.custom = hands;
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
        EXPECT_EQ(QString::number(In().Settings.SoundVolume), StoredText("options", "sound_volume"));
        EXPECT_EQ(QString::number(In().Settings.MusicVolume), StoredText("options", "music_volume"));
        EXPECT_EQ(In().Settings.MusicFolder, StoredText("options", "music_folder"));
        form.reset();
        ResetStore();
        boxes.clear();
    }
}

TEST(MusicFolder, OnlyPlainOggFilesCount)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    for (const char *name : {"a.ogg", "b.OgG", "c.mp3", "ogg", "d.ogg.txt", ".ogg"}) {
        QFile f(d.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(d.mkdir("e.ogg"));
    ASSERT_TRUE(QFile::link(d.filePath("a.ogg"), d.filePath("f.ogg")));
    ASSERT_EQ(mkfifo(d.filePath("g.ogg").toLocal8Bit().constData(), 0600), 0);
    TFolderSearch search;
    QStringList music, all;
    for (bool more = search.FindFirst(dir.path()); more; more = search.FindNext()) {
        all << search.Name();
        if (IsMusicFile(search.Current())) music << search.Name();
    }
    EXPECT_EQ(all.size(), 9);
    EXPECT_EQ(music, QStringList({".ogg", "a.ogg", "b.OgG"}));
    EXPECT_FALSE(search.FindNext());
    EXPECT_FALSE(search.FindFirst(d.filePath("missing")));
    EXPECT_FALSE(search.Open());
}
