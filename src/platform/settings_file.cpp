#include "platform/settings_file.h"

#include "engine/file_replace.h"

#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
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
bool SettingsHardLinks = true;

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

// Whether the disk of folder has no more than spare blocks and file entries left for this process. Root
// may use the blocks kept back for it. False where the disk does not say.
bool OutOfRoom(const fs::path &folder, unsigned spare = 0)
{
    struct statvfs disk;
    if (::statvfs(folder.c_str(), &disk) != 0 || disk.f_blocks == 0) return false;
    const bool root = ::geteuid() == 0;
    const auto blocks = root ? disk.f_bfree : disk.f_bavail;
    const auto entries = root ? disk.f_ffree : disk.f_favail;
    return blocks <= spare || (disk.f_files > 0 && entries <= spare);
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
    if (fs::exists(status) && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM))
        return Failed(StoreProblem::ReadOnlyFile, "the file is read-only for this user");
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return Failed(WriteProblem(errno, folder));
    return {};
}

// Why the new file could not be made or written in full, found afterwards: the file or folder as they are
// now, the errno the write left (one that names a cause of its own), the disk's room while what was
// written is still there, and the size limit against the size the new file came to.
StoreFailure WhyNotWritten(const fs::path &target, const fs::path &folder, int error, std::uintmax_t size)
{
    if (StoreFailure failure = CheckWritable(target, folder)) return failure;
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return Failed(WriteProblem(error, folder));
    // A write that the disk cut short used up its room; QSettings has given back the block of its lock file
    // since, and one more block is allowed for.
    if (OutOfRoom(folder, 2)) return DiskFull(folder);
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

// Takes the lock file that QSettings takes, waiting lockWait at most for another program that holds it.
// A stale lock is removed: QLockFile removes one whose program is gone, and an empty one is removed here.
StoreFailure TakeLock(QLockFile &lock, const QString &lockName, const fs::path &folder, milliseconds lockWait)
{
    const fs::path lockFile(QFile::encodeName(lockName).toStdString());
    const auto deadline = steady_clock::now() + lockWait;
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

fs::path FolderOf(const fs::path &file)
{
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

fs::path WithSuffix(const fs::path &file, const std::string &suffix)
{
    return fs::path(file.string() + suffix);
}

QString Named(const fs::path &file)
{
    return QFile::decodeName(QByteArray::fromStdString(file.string()));
}

// The names a write gives the new file beside target: it is written as FILE.new and read back as
// FILE.check<number>.
const std::string NewSuffix = ".new";
const std::string CheckSuffix = ".check";

// Makes to a second name of from: a hard link, or a copy with from's permissions where the disk has no
// hard links. The errno of the failure, 0 on success.
int SecondName(const fs::path &from, const fs::path &to)
{
    if (SettingsHardLinks && ::link(from.c_str(), to.c_str()) == 0) return 0;
    if (SettingsHardLinks &&
        (errno == EEXIST || errno == ENOSPC || errno == EDQUOT || errno == EACCES || errno == EROFS))
        return errno;
    errno = 0;
    if (QFile::copy(Named(from), Named(to))) return 0;
    return errno != 0 ? errno : EIO;
}

// Whether name is base followed by digits.
bool IsNumberedOf(const std::string &name, const std::string &base)
{
    if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(base.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Whether name is base followed by "." and the six letters and digits of a temporary file's name, as
// QSaveFile names the file it writes before renaming it over its target.
bool IsTemporaryOf(const std::string &name, const std::string &base)
{
    constexpr std::size_t Letters = 6;
    if (name.size() != base.size() + 1 + Letters || name.compare(0, base.size(), base) != 0 ||
        name[base.size()] != '.')
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(base.size()) + 1, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes what writes killed while they wrote beside target left: the new file with its lock and the
// temporary files of QSaveFile, and its second names for reading back. Called under the file's lock: no
// other write of the file is under way.
void RemoveLeftovers(const fs::path &target, const fs::path &folder)
{
    const fs::path next = WithSuffix(target, NewSuffix);
    ::unlink(next.c_str());
    ::unlink(WithSuffix(next, ".lock").c_str());
    const std::string nextBase = next.filename().string();
    const std::string checkBase = target.filename().string() + CheckSuffix;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if ((IsTemporaryOf(name, nextBase) || IsNumberedOf(name, checkBase)) && it->is_regular_file(ec))
            fs::remove(it->path(), ec);
    }
}

// Whether QSettings reading a value written as written gets read: the same value, or for a number or a
// flag, which are stored as their text, that text.
bool ReadsAs(const QVariant &written, const QVariant &read)
{
    if (written == read) return true;
    return read.typeId() == QMetaType::QString && written.typeId() != QMetaType::QByteArray &&
           written.canConvert<QString>() && written.toString() == read.toString();
}

// Whether the file next holds what QSettings meant to write: it ends a line, as every file QSettings
// writes does, and QSettings reads every value expected from it. (Keys that QSettings itself cannot read a
// value of, such as "a//b", are not looked for.) QSettings hands a later reader of the same name in this
// process what it read or wrote before, as long as the file's size and time look unchanged; so the file
// is read through a second name this process has never read.
bool ReadsBack(const fs::path &next, const fs::path &target, const SettingsValues &expected)
{
    if (const std::uintmax_t size = SizeOf(next); size > 0) {
        const int fd = ::open(next.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        char last = 0;
        const bool ends = fd >= 0 && ::pread(fd, &last, 1, static_cast<off_t>(size - 1)) == 1 && last == '\n';
        if (fd >= 0) ::close(fd);
        if (!ends) return false;
    }
    static unsigned reads = 0;
    const fs::path check = WithSuffix(target, CheckSuffix + std::to_string(++reads));
    if (SecondName(next, check) != 0) return false;
    bool all = true;
    {
        const QSettings settings(Named(check), QSettings::IniFormat);
        for (auto it = expected.begin(); all && it != expected.end(); ++it)
            all = ReadsAs(it.value(), settings.value(it.key()));
    }
    ::unlink(check.c_str());
    return all;
}

// What one write of QSettings left: its status and the errno right after it.
struct QSettingsWrite {
    QSettings::Status status = QSettings::NoError;
    int error = 0;
};

// QSettings puts changes into the file next in one write (sync); expected gets every value that QSettings
// reads from the file and should read afterwards. Its object is gone before any event loop runs, and with it
// the later write it asks for.
QSettingsWrite WriteWithQSettings(const fs::path &next, const SettingsValues &changes,
                                  SettingsValues &expected)
{
    QSettings settings(Named(next), QSettings::IniFormat);
    for (const QString &key : settings.allKeys())
        if (const QVariant value = key.isEmpty() ? QVariant() : settings.value(key); value.isValid())
            expected.insert(key, value);
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        settings.setValue(it.key(), it.value());
        expected.insert(it.key(), it.value());
    }
    errno = 0;
    settings.sync();
    const int error = errno;
    return {settings.status(), error};
}

// QSettings takes what it read of a file again for a later reader in this process while the file's size
// and time, to the millisecond, look unchanged. The new file is dated at least a millisecond after the
// file it replaces, so that a reader of the file reads it anew.
void DateAfter(const fs::path &next, const fs::path &target)
{
    struct stat made, old;
    if (::stat(next.c_str(), &made) != 0 || ::stat(target.c_str(), &old) != 0) return;
    const auto ms = [](const timespec &t) { return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000; };
    if (ms(made.st_mtim) > ms(old.st_mtim)) return;
    const std::int64_t later = ms(old.st_mtim) + 1;
    const timespec times[2] = {{0, UTIME_OMIT}, {later / 1000, (later % 1000) * 1000000}};
    ::utimensat(AT_FDCWD, next.c_str(), times, 0);
}

// The write under the file's lock: the new file beside target, written by QSettings, read back, and put in
// target's place.
StoreFailure WriteUnderLock(const fs::path &target, const fs::path &folder, const SettingsValues &changes)
{
    const fs::path next = WithSuffix(target, NewSuffix);
    RemoveLeftovers(target, folder);
    std::error_code ec;
    if (fs::exists(target, ec)) {
        if (const int error = SecondName(target, next); error != 0) {
            StoreFailure failure = WhyNotWritten(target, folder, error, SizeOf(target));
            if (failure.problem == StoreProblem::Other)
                failure.reason = QStringLiteral("its new copy %1 cannot be made (%2)")
                                     .arg(QString::fromStdString(Quoted(Named(next))),
                                          QString::fromLocal8Bit(std::strerror(error)));
            return failure;
        }
    }
    Reached(SettingsWriteStep::Prepared);

    SettingsValues expected;
    const QSettingsWrite write = WriteWithQSettings(next, changes, expected);
    if (write.status == QSettings::AccessError || !ReadsBack(next, target, expected)) {
        // Told from the disk as the cut write left it, before the new file is removed.
        const StoreFailure failure = WhyNotWritten(target, folder, write.error, SizeOf(next));
        ::unlink(next.c_str());
        return failure;
    }
    Reached(SettingsWriteStep::Written);

    DateAfter(next, target);
    if (const ReplaceResult put = PutInPlace(next, target); !put) {
        ::unlink(next.c_str());
        return Failed(put);
    }
    Reached(SettingsWriteStep::Replaced);
    return {};
}

} // namespace

StoreFailure WriteSettingsFile(const QString &file, const SettingsValues &changes, milliseconds lockWait)
{
    const fs::path named(QFile::encodeName(file).toStdString());
    const fs::path namedFolder = FolderOf(named);
    std::error_code ec;
    fs::create_directories(namedFolder, ec);
    if (ec)
        return Failed(StoreProblem::Other,
                      "its folder \"" + namedFolder.string() + "\" cannot be made (" + ec.message() + ")");
    fs::path target;
    if (const ReplaceResult followed = FinalTarget(named, target); !followed)
        return Failed(StoreProblem::Other, "its link cannot be followed (" + followed.reason + ")");
    const fs::path folder = FolderOf(target);

    // Where it cannot succeed it fails before the lock is tried. (In a read-only folder a stale lock could
    // not be removed either: QSettings would wait for it for good.)
    if (StoreFailure failure = CheckWritable(target, folder)) return failure;
    // A file that exists but cannot be read is not written over, or its values would be lost.
    if (fs::exists(target, ec)) {
        const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return Failed(StoreProblem::Other,
                          std::string("it cannot be read (") + std::strerror(errno) + ")");
        ::close(fd);
    }
    if (OutOfRoom(folder)) return DiskFull(folder);
    Reached(SettingsWriteStep::Checked);

    // The lock lies beside the name the file is known by, where QSettings looks for it; it is held until
    // the new file is in place.
    const QString lockName = file + QStringLiteral(".lock");
    QLockFile lock(lockName);
    if (StoreFailure failure = TakeLock(lock, lockName, namedFolder, lockWait)) return failure;
    Reached(SettingsWriteStep::Locked);
    return WriteUnderLock(target, folder, changes);
}
