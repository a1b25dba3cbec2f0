#include "engine/file_replace.h"

#include "engine/file_descriptor.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

int (*OnReplaceStep)(ReplaceStep step) = nullptr;

namespace
{

int Hook(ReplaceStep step)
{
    return OnReplaceStep ? OnReplaceStep(step) : 0;
}

fs::path FolderOf(const fs::path &file)
{
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The folder as the player knows it: absolute, without "." or ".." steps.
std::string Shown(const fs::path &folder)
{
    std::error_code ec;
    fs::path shown = fs::absolute(folder, ec);
    if (ec) shown = folder;
    shown = shown.lexically_normal();
    std::string text = shown.string();
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return '"' + text + '"';
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when name is a temporary file name of base ("NAME.saving" followed by nothing or a number).
bool IsTemporaryName(const std::string &name, const std::string &base)
{
    if (name.compare(0, base.size(), base) != 0) return false;
    const std::string number = name.substr(base.size());
    if (number.empty()) return true;
    if (number.size() > 3 || number[0] == '0') return false;
    for (const char c : number)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string TemporaryBase(const fs::path &target)
{
    return target.filename().string() + ".saving";
}

bool IsReadOnly(const fs::file_status &status)
{
    constexpr fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (status.permissions() & anyWrite) == fs::perms::none;
}

// The error of writing all of bytes to fd, 0 when they were all written.
int WriteAll(int fd, const char *bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// A new file beside the target under a temporary name that no file has yet, locked while this replacement
// writes it, renamed over the target at the end. Until Keep() it is removed again when it goes out of
// scope, whatever failed.
class TemporaryFile
{
  public:
    ~TemporaryFile()
    {
        if (path_.empty()) return;
        ::unlink(path_.c_str());
        handle_.Close();
    }
    // The error of creating it, 0 on success.
    int Create(const fs::path &target)
    {
        const fs::path base = FolderOf(target) / TemporaryBase(target);
        for (int n = 0; n < 1000; ++n) {
            const fs::path candidate = n == 0 ? base : fs::path(base.string() + std::to_string(n));
            const int fd =
                ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return errno;
            }
            handle_.Reset(fd);
            // Locked before anything is written. A cleanup that took it for a leftover in the moment
            // between the creation and the lock has it, or has removed it already: the next name then.
            struct stat opened, named;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
                handle_.Close();
                continue;
            }
            if (::fstat(fd, &opened) != 0 || ::stat(candidate.c_str(), &named) != 0 ||
                !SameFile(opened, named)) {
                handle_.Close();
                continue;
            }
            path_ = candidate;
            return 0;
        }
        return EEXIST;
    }
    int Fd() const { return handle_.Get(); }
    const fs::path &Path() const { return path_; }
    // Closes the file (which also releases its lock); the error of close, 0 on success.
    int Close() { return handle_.Close(); }
    // The file has taken the target's name: it stays.
    void Keep() { path_.clear(); }

  private:
    FileDescriptor handle_;
    fs::path path_;
};

// Makes the rename itself last: the folder that holds the new name is flushed too. Only as far as the file
// system allows: some cannot flush a folder, and the bytes are on the disk already.
void FlushFolder(const fs::path &folder)
{
    FileDescriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.Get() >= 0) ::fsync(handle.Get());
}

ReplaceResult Problem(ReplaceProblem problem, int error, std::string reason)
{
    return {problem, error, std::move(reason)};
}

} // namespace

ReplaceResult WriteProblem(int error, const fs::path &folder)
{
    switch (error) {
    case ENOSPC:
        return Problem(ReplaceProblem::DiskFull, error, "the disk is full");
    case EDQUOT:
        return Problem(ReplaceProblem::DiskFull, error, "the disk quota is used up");
    case EFBIG:
        return Problem(ReplaceProblem::SizeLimit, error,
                       "the file would be larger than the file size limit (ulimit -f) allows");
    case EROFS:
        return Problem(ReplaceProblem::ReadOnlyFolder, error,
                       "the folder " + Shown(folder) + " is on a read-only disk");
    case EACCES:
    case EPERM:
        // Checked as the process writes (its effective and file system user), not as access() would.
        if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
            return Problem(ReplaceProblem::ReadOnlyFolder, error,
                           "the folder " + Shown(folder) + " is read-only");
        break;
    case ENOENT:
    case ENOTDIR:
        if (std::error_code ec; !fs::is_directory(folder, ec))
            return Problem(ReplaceProblem::MissingFolder, error,
                           "the folder " + Shown(folder) + " does not exist");
        break;
    default:
        break;
    }
    return Problem(ReplaceProblem::Other, error, std::strerror(error));
}

int RemoveLeftoverTemporaries(const fs::path &target)
{
    const fs::path folder = FolderOf(target);
    const std::string base = TemporaryBase(target);
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path file = it->path();
        if (!IsTemporaryName(file.filename().string(), base)) continue;
        FileDescriptor handle(
            ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened, named;
        if (handle.Get() < 0 || ::fstat(handle.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            opened.st_uid != ::geteuid())
            continue;
        // Held by a replacement that is writing it, or a file system without locks: it stays.
        if (::flock(handle.Get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (::lstat(file.c_str(), &named) != 0 || !SameFile(opened, named)) continue;
        if (::unlink(file.c_str()) == 0) ++removed;
    }
    return removed;
}

ReplaceResult FinalTarget(const fs::path &file, fs::path &target)
{
    target = file;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(target, ec);
        if (status.type() == fs::file_type::not_found) return {};
        if (ec) return Problem(ReplaceProblem::Other, ec.value(), ec.message());
        if (!fs::is_symlink(status)) return {};
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) return Problem(ReplaceProblem::Other, ec.value(), ec.message());
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return Problem(ReplaceProblem::Other, ELOOP, std::strerror(ELOOP));
}

ReplaceResult PutInPlace(const fs::path &prepared, const fs::path &target)
{
    const fs::path folder = FolderOf(target);
    FileDescriptor handle(::open(prepared.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (handle.Get() < 0) return WriteProblem(errno, folder);
    struct stat old;
    if (::stat(target.c_str(), &old) == 0) ::fchmod(handle.Get(), old.st_mode & 07777);
    if (::fsync(handle.Get()) != 0) return WriteProblem(errno, folder);
    if (::rename(prepared.c_str(), target.c_str()) != 0) return WriteProblem(errno, folder);
    FlushFolder(folder);
    return {};
}

ReplaceResult ReplaceFileContents(const fs::path &file, const std::string &bytes)
{
    fs::path target;
    if (ReplaceResult followed = FinalTarget(file, target); !followed) return followed;
    const fs::path folder = FolderOf(target);

    std::error_code ec;
    const fs::file_status old = fs::status(target, ec);
    const bool replacing = fs::exists(old);
    if (replacing && !fs::is_regular_file(old))
        return Problem(ReplaceProblem::NotAFile, EEXIST,
                       std::string("a ") + FileTypeNoun(old.type()) + " of that name exists");
    if (replacing && IsReadOnly(old))
        return Problem(ReplaceProblem::ReadOnlyFile, EACCES, "the file is read-only");

    RemoveLeftoverTemporaries(target);
    TemporaryFile temporary;
    if (const int error = temporary.Create(target); error != 0) return WriteProblem(error, folder);
    if (const int error = Hook(ReplaceStep::Created); error != 0) return WriteProblem(error, folder);
    if (replacing) ::fchmod(temporary.Fd(), static_cast<mode_t>(old.permissions() & fs::perms::mask));
    const std::size_t half = bytes.size() / 2;
    if (const int error = WriteAll(temporary.Fd(), bytes.data(), half); error != 0)
        return WriteProblem(error, folder);
    if (const int error = Hook(ReplaceStep::HalfWritten); error != 0) return WriteProblem(error, folder);
    if (const int error = WriteAll(temporary.Fd(), bytes.data() + half, bytes.size() - half); error != 0)
        return WriteProblem(error, folder);
    if (::fsync(temporary.Fd()) != 0) return WriteProblem(errno, folder);
    if (const int error = Hook(ReplaceStep::Written); error != 0) return WriteProblem(error, folder);
    // Renamed while still locked, so that no cleanup can take it for a leftover on the way. The bytes are
    // on the disk: what close could still report was reported by fsync.
    if (::rename(temporary.Path().c_str(), target.c_str()) != 0) return WriteProblem(errno, folder);
    temporary.Keep();
    temporary.Close();
    Hook(ReplaceStep::Renamed);
    FlushFolder(folder);
    return {};
}

const char *FileTypeNoun(std::filesystem::file_type type)
{
    switch (type) {
    case std::filesystem::file_type::directory:
        return "folder";
    case std::filesystem::file_type::fifo:
        return "named pipe";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
        return "device";
    case std::filesystem::file_type::socket:
        return "socket";
    default:
        return "special file";
    }
}
