// The settings store's file and how it is written (see platform/registry.h for the key it holds).
//
// QSettings reads and writes the file, in its INI format. QSettings writes the whole file to a temporary
// file and renames it over the old one, under its lock file "FILE.lock". Three things keep that write from
// harming the player, and run in front of it:
//   - Where the write cannot succeed it fails at once, with the reason: a read-only file or folder, a disk
//     with no room left. (QSettings would wait for good for a stale lock file it cannot remove.)
//   - The lock file is probed first, a limited time only: a stale one is removed (its program is gone, or it
//     is empty and older than a second: a program killed between making and filling it); one that another
//     program holds longer is reported. The probe lets go of the lock before QSettings takes it.
//   - QSettings reports a write cut short by a full disk or by the file size limit (ulimit -f) as a success,
//     and the cut file has replaced the old one by then. So the same values are first written by QSettings
//     into a trial copy of the file beside it ("FILE.trial"): where that copy does not fit (the disk has no
//     room left after it, or it reaches the size limit) the file itself is not touched, and the cause is told.
// Values that another program wrote meanwhile stay: QSettings reads the file again under its lock and puts
// the changed values into it.
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <chrono>

// The values of a settings file, by their QSettings keys ("section/name", or "name" for a value of the key
// itself).
using SettingsValues = QMap<QString, QVariant>;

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

// How long a write waits for a lock file that another program holds. A stale one is removed at once where
// the folder can be written.
extern std::chrono::milliseconds SettingsLockWait;

// The steps of a write, for tests that stop it at each of them.
enum class SettingsWriteStep {
    Checked,    // the file and its folder can be written, the disk has room
    LockProbed, // the lock file is this process's (the probe holds it)
    TrialDone,  // the trial copy is written and measured (and still there)
    Syncing,    // the trial copy is gone and the probe let go: QSettings is about to write
    Synced,     // QSettings has written the file
};
// Called at each step when set; a hook may end the process there.
extern void (*OnSettingsWriteStep)(SettingsWriteStep step);

// Writes changes into the settings file file as described above, with one QSettings write (sync) of the
// file; the file's other values stay as they are there now. The folder is made when it is missing. Returns
// what failed, or a failure of problem None.
StoreFailure WriteSettingsFile(const QString &file, const SettingsValues &changes);
