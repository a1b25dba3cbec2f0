// The settings store's file and how it is written (see platform/registry.h for the key it holds).
//
// QSettings reads and writes the file, in its INI format. Other programs that write it with QSettings (a
// second copy of the game among them) take its lock file "FILE.lock" for their write. A write here holds
// that lock from before it reads the file until the new file is in place, so no other program can come
// between, and it never waits for good:
//   - Where the write cannot succeed it fails at once, with the reason: a file or folder this user may not
//     write, a disk with no room left.
//   - The lock is waited for a limited time only. A stale one is taken over: its program is gone, or it is
//     empty and older than a second (a program killed between making and filling it).
//   - Under the lock, QSettings writes the new file beside the old one, under a name no other program locks
//     ("FILE.new", which starts as a second name of the file itself, so that QSettings keeps all its other
//     values). QSettings reports a write cut short by a full disk or by the file size limit (ulimit -f) as a
//     success, so the new file is read back, and only where it holds every value it should is it renamed
//     over the file (engine/file_replace.h: a link followed, the file's mode kept, file and folder flushed).
//     Otherwise the file is not touched, and the cause is told.
// What a killed write left beside the file is removed by the next one, under the lock.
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
    ReadOnlyFile,   // this user may not write the settings file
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

// How long a write waits for a lock file that another program holds, unless it is told otherwise. A stale
// one is taken over at once where the folder can be written.
extern std::chrono::milliseconds SettingsLockWait;

// The steps of a write, for tests that stop it, or act as another program, at each of them.
enum class SettingsWriteStep {
    Checked,  // the file and its folder can be written, the disk has room
    Locked,   // the lock file is this write's
    Prepared, // what killed writes left is gone; the new file is a second name of the old one
    Written,  // QSettings has written the new file, and it was read back
    Replaced, // the new file has replaced the old one; the lock is still held
};
// Called at each step when set; a hook may end the process there.
extern void (*OnSettingsWriteStep)(SettingsWriteStep step);
// Whether a write gives a file a second name by a hard link (where the disk has them) or always by a copy,
// as on a disk without hard links; for tests.
extern bool SettingsHardLinks;

// Writes changes into the settings file file as described above, with one rename onto the file; the
// file's other values stay as they are there now. The folder is made when it is missing. A lock file that
// another program holds is waited for lockWait at most. Returns what failed, or a failure of problem None.
StoreFailure WriteSettingsFile(const QString &file, const SettingsValues &changes,
                               std::chrono::milliseconds lockWait);
