#include "platform/settings_file.h"

#include "engine/file_replace.h"

#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono;

std::chrono::milliseconds SettingsLockWait{3000};
void (*OnSettingsWriteStep)(SettingsWriteStep step) = nullptr;

namespace
{
// An empty lock file this old is one a program was killed with between making and filling it: nobody
// holds it, though it names no program that could be found gone.
constexpr auto EmptyLockAge = seconds(1);
// How often a held lock is tried again while the write waits for it.
constexpr auto LockRetryPause = milliseconds(20);

void Reached(SettingsWriteStep step)
{
    if (OnSettingsWriteStep) OnSettingsWriteStep(step);
}

StoreFailure Failed(StoreProblem problem, const std::string &reason)
{
    return {problem, QString::fromStdString(reason)};
}

StoreFailure Failed(const ReplaceResult &r)
{
    switch (r.problem) {
    case ReplaceProblem::None:
        return {};
    case ReplaceProblem::ReadOnlyFile:
        return Failed(StoreProblem::ReadOnlyFile, r.reason);
    case ReplaceProblem::ReadOnlyFolder:
        return Failed(StoreProblem::ReadOnlyFolder, r.reason);
    case ReplaceProblem::DiskFull:
        return Failed(StoreProblem::DiskFull, r.reason);
    case ReplaceProblem::SizeLimit:
        return Failed(StoreProblem::SizeLimit, r.reason);
    case ReplaceProblem::NotAFile:
    case ReplaceProblem::MissingFolder:
    case ReplaceProblem::Other:
        break;
    }
    return Failed(StoreProblem::Other, r.reason);
}

StoreFailure DiskFull(const fs::path &folder)
{
    return Failed(WriteProblem(ENOSPC, folder));
}

StoreFailure SizeLimitReached(const fs::path &folder)
{
    return Failed(WriteProblem(EFBIG, folder));
}

std::string Quoted(const QString &file)
{
    return '"' + file.toStdString() + '"';
}

// Whether the disk of folder has no room left for this process: no free block, or no free file entry.
// Root may use the blocks kept back for it. False where the disk does not say.
bool OutOfRoom(const fs::path &folder)
{
    struct statvfs disk;
    if (::statvfs(folder.c_str(), &disk) != 0 || disk.f_blocks == 0) return false;
    const bool root = ::geteuid() == 0;
    const auto blocks = root ? disk.f_bfree : disk.f_bavail;
    const auto entries = root ? disk.f_ffree : disk.f_favail;
    return blocks == 0 || (disk.f_files > 0 && entries == 0);
}

// The process's file size limit (ulimit -f), if it has one.
std::optional<std::uintmax_t> FileSizeLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<std::uintmax_t>(limit.rlim_cur);
}

// Whether a file of size bytes reaches the limit: a write cut short by it stops right at it.
bool ReachesSizeLimit(std::uintmax_t size)
{
    const std::optional<std::uintmax_t> limit = FileSizeLimit();
    return limit && size >= *limit;
}

std::uintmax_t SizeOf(const fs::path &file)
{
    struct stat st;
    return ::stat(file.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
}

// The file and its folder as this process may write them (its effective and file system user).
StoreFailure CheckWritable(const fs::path &target, const fs::path &folder)
{
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
        return Failed(StoreProblem::Other, "something other than a file has its name");
    constexpr fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if (fs::exists(status) && (status.permissions() & anyWrite) == fs::perms::none)
        return Failed(StoreProblem::ReadOnlyFile, "the file is read-only");
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return Failed(WriteProblem(errno, folder));
    return {};
}

// Why a write of QSettings failed, found afterwards: the file or folder as they are now, the errno its
// write left (one that names a cause of its own), the disk's room, and the size limit against the size
// the trial copy came to.
StoreFailure WhyNotWritten(const fs::path &target, const fs::path &folder, int error, std::uintmax_t size)
{
    if (StoreFailure failure = CheckWritable(target, folder)) return failure;
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return Failed(WriteProblem(error, folder));
    if (OutOfRoom(folder)) return DiskFull(folder);
    if (ReachesSizeLimit(size)) return SizeLimitReached(folder);
    return Failed(StoreProblem::Other, "it could not be written");
}

// Removes the lock file when it is empty and older than EmptyLockAge. True when it did.
bool RemoveEmptyLock(const fs::path &lockFile)
{
    struct stat st;
    if (::lstat(lockFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) return false;
    const auto modified = seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec);
    if (system_clock::now().time_since_epoch() - modified <= EmptyLockAge) return false;
    return ::unlink(lockFile.c_str()) == 0;
}

// Takes the lock file that QSettings takes, waiting SettingsLockWait at most for another program that
// holds it. A stale lock is removed: QLockFile removes one whose program is gone, and an empty one is
// removed here.
StoreFailure TakeLock(QLockFile &lock, const QString &lockName, const fs::path &folder)
{
    const fs::path lockFile(QFile::encodeName(lockName).toStdString());
    const auto deadline = steady_clock::now() + SettingsLockWait;
    for (;;) {
        if (lock.tryLock(0)) return {};
        switch (lock.error()) {
        case QLockFile::LockFailedError: {
            if (RemoveEmptyLock(lockFile)) continue;
            const auto now = steady_clock::now();
            if (now >= deadline)
                return Failed(StoreProblem::Locked,
                              "another program keeps it locked (its lock file " + Quoted(lockName) + ")");
            std::this_thread::sleep_for(std::min<steady_clock::duration>(LockRetryPause, deadline - now));
            continue;
        }
        case QLockFile::PermissionError:
            return Failed(WriteProblem(EACCES, folder));
        case QLockFile::NoError:
        case QLockFile::UnknownError:
            break;
        }
        // The lock file could not be made or its process id not written into it: on a disk with no room,
        // the disk is what is wrong.
        if (OutOfRoom(folder)) return DiskFull(folder);
        return Failed(StoreProblem::Other, "its lock file " + Quoted(lockName) + " cannot be written");
    }
}

// What one write of QSettings left: its status and the errno right after it.
struct QSettingsWrite {
    QSettings::Status status = QSettings::NoError;
    int error = 0;
};

// QSettings puts changes into file in one write (sync). Its object is gone before any event loop runs, and
// with it the later write it asks for.
QSettingsWrite WriteWithQSettings(const QString &file, const SettingsValues &changes)
{
    QSettings settings(file, QSettings::IniFormat);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        settings.setValue(it.key(), it.value());
    errno = 0;
    settings.sync();
    const int error = errno;
    return {settings.status(), error};
}

// Whether name is base followed by "." and the six letters and digits of a temporary file's name, as
// QSaveFile names the file it writes before renaming it over its target.
bool IsTemporaryOf(const std::string &name, const std::string &base)
{
    constexpr std::size_t Letters = 6;
    if (name.size() != base.size() + 1 + Letters || name.compare(0, base.size(), base) != 0 ||
        name[base.size()] != '.')
        return false;
    for (std::size_t i = base.size() + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Removes what writes killed while they wrote the file left beside it: the temporary files of QSaveFile
// (of the file, and of its trial copy), and the trial copy with its lock. Called under the file's lock: no
// QSettings is writing the file, and no copy of the game its trial copy.
void RemoveLeftovers(const fs::path &target, const fs::path &folder, const QString &trialName)
{
    QFile::remove(trialName);
    QFile::remove(trialName + QStringLiteral(".lock"));
    const std::string base = target.filename().string();
    const std::string trialBase = base + ".trial";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if ((IsTemporaryOf(name, base) || IsTemporaryOf(name, trialBase)) && it->is_regular_file(ec))
            fs::remove(it->path(), ec);
    }
}

// QSettings writes changes into a copy of the file beside it, and the size of the result is measured;
// the copy is removed again. Fails where the copy did not fit: QSettings would have told success while it
// replaced the file with one cut short.
StoreFailure WriteTrial(const QString &file, const fs::path &target, const fs::path &folder,
                        const SettingsValues &changes, std::uintmax_t &size)
{
    const QString trialName = file + QStringLiteral(".trial");
    const fs::path trial(QFile::encodeName(trialName).toStdString());
    RemoveLeftovers(target, folder, trialName);
    if (fs::exists(target) && !QFile::copy(file, trialName)) {
        QFile::remove(trialName);
        if (OutOfRoom(folder)) return DiskFull(folder);
        return Failed(StoreProblem::Other, "its trial copy " + Quoted(trialName) + " cannot be made");
    }
    const QSettingsWrite trialWrite = WriteWithQSettings(trialName, changes);
    size = SizeOf(trial);
    const bool noRoom = OutOfRoom(folder);
    Reached(SettingsWriteStep::TrialDone);
    QFile::remove(trialName);
    if (trialWrite.status == QSettings::AccessError)
        return WhyNotWritten(target, folder, trialWrite.error, size);
    if (noRoom) return DiskFull(folder);
    if (ReachesSizeLimit(size)) return SizeLimitReached(folder);
    return {};
}

} // namespace

StoreFailure WriteSettingsFile(const QString &file, const SettingsValues &changes)
{
    const fs::path target(QFile::encodeName(file).toStdString());
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return Failed(StoreProblem::Other,
                      "its folder \"" + folder.string() + "\" cannot be made (" + ec.message() + ")");

    // Where it cannot succeed it fails before the lock is tried. (In a read-only folder a stale lock could
    // not be removed either: QSettings would wait for it for good.)
    if (StoreFailure failure = CheckWritable(target, folder)) return failure;
    // A file that exists but cannot be read is not written over, or its values would be lost.
    if (fs::exists(target, ec)) {
        const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return Failed(StoreProblem::Other, std::string("it cannot be read (") + std::strerror(errno) + ")");
        ::close(fd);
    }
    if (OutOfRoom(folder)) return DiskFull(folder);
    Reached(SettingsWriteStep::Checked);

    std::uintmax_t size = 0;
    {
        const QString lockName = file + QStringLiteral(".lock");
        QLockFile lock(lockName);
        if (StoreFailure failure = TakeLock(lock, lockName, folder)) return failure;
        Reached(SettingsWriteStep::LockProbed);
        if (StoreFailure failure = WriteTrial(file, target, folder, changes, size)) return failure;
    } // the lock is let go: QSettings takes it for its write

    Reached(SettingsWriteStep::Syncing);
    const QSettingsWrite write = WriteWithQSettings(file, changes);
    Reached(SettingsWriteStep::Synced);
    if (write.status == QSettings::AccessError) return WhyNotWritten(target, folder, write.error, size);
    // The trial showed that the file fits; should it have been cut short all the same (the disk filled
    // meanwhile), that is told, not taken for success.
    const std::uintmax_t written = SizeOf(target);
    if (written < size && (OutOfRoom(folder) || ReachesSizeLimit(written)))
        return WhyNotWritten(target, folder, write.error, size);
    return {};
}
