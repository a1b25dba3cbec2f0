// The settings store's file and how it is written (see platform/registry.h for the key it holds).
//
// QSettings reads the file; the program writes it itself, because QSettings::sync waits for its lock file
// without a time limit: a lock left behind by a killed program in a folder that has become read-only can
// never be removed, and the write would wait for good. Here a write
//   - fails at once, with the reason, where it cannot succeed (a read-only file or folder);
//   - takes the same lock file that QSettings takes ("FILE.lock", so that it and other copies of the game
//     still take turns), removing a stale one as QSettings would, but waits for it a limited time only;
//   - reads the file again under the lock and puts the changed values into it, as QSettings merges, so that
//     values another program wrote meanwhile stay;
//   - replaces the whole file in one step (engine/file_replace.h): a kill at any moment leaves it wholly
//     old or wholly new.
// The text written is the INI format of QSettings, so every name and value reads back as QSettings wrote it.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>
#include <chrono>

// The values of a settings file, by their QSettings keys ("section/name", or "name" for a value of the key
// itself).
using SettingsValues = QMap<QString, QVariant>;

// The file's text: what QSettings writes for these values into a new file, byte for byte. Sections in
// QSettings' order ([General] for the values of the key itself first, then the others by name), the values
// of each by name.
QByteArray SettingsFileText(const SettingsValues &values);

enum class StoreProblem {
    None,
    ReadOnlyFile,   // the settings file has no write permission
    ReadOnlyFolder, // its folder cannot be written
    DiskFull,       // no room on the disk, or the quota used up
    SizeLimit,      // the file would exceed the file size limit (ulimit -f)
    Locked,         // another program holds the lock file longer than a write waits
    Other,
};

struct StoreFailure {
    StoreProblem problem = StoreProblem::None;
    QString reason; // what is wrong, as a phrase for a message ("the file is read-only")

    explicit operator bool() const { return problem != StoreProblem::None; }
};

// How long a write waits for a lock file that another program holds. A stale one (its program is gone)
// is removed at once where the folder can be written.
extern std::chrono::milliseconds SettingsLockWait;

// Writes changes into the settings file file as described above; the file's other values stay as they are
// there now. The folder is made when it is missing. Returns what failed, or a failure of problem None.
StoreFailure WriteSettingsFile(const QString &file, const SettingsValues &changes);
