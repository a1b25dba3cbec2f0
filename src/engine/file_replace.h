// Replacing the whole contents of a file so that, whatever happens meanwhile (a failed write, a kill, a
// power loss), the file holds either its old bytes or all of the new ones. Used by the match save, and by
// the settings store, which has QSettings write its new file beside the old one and then puts that file in
// place here (PutInPlace); it tells its failures in the same words (WriteProblem).
//
// The new bytes go to a temporary file beside the target, "NAME.saving" ("NAME.saving1", 2, ... while that
// name is taken), which is flushed to the disk and renamed over the target; the folder is flushed after
// the rename. While a replacement writes its temporary file it holds an exclusive lock on it (flock), so
// that a later replacement can tell a temporary file that a killed one left behind from one that is being
// written, and removes only the former.
#pragma once

#include <filesystem>
#include <string>

enum class ReplaceProblem {
    None,
    NotAFile,       // a folder, pipe, device or socket has the target's name
    ReadOnlyFile,   // the target exists and has no write permission
    MissingFolder,  // the target's folder does not exist
    ReadOnlyFolder, // the target's folder cannot be written (its permissions, or a read-only disk)
    DiskFull,       // no room left on the disk, or the disk quota is used up
    SizeLimit,      // the file would exceed the process's file size limit (ulimit -f)
    Other,
};

struct ReplaceResult {
    ReplaceProblem problem = ReplaceProblem::None;
    int error = 0;      // the errno of the step that failed, 0 when none did
    std::string reason; // what is wrong, as a phrase for a message: "the folder \"/x\" is read-only"

    explicit operator bool() const { return problem == ReplaceProblem::None; }
};

// The steps of a replacement, for tests that stop or fail it at each of them.
enum class ReplaceStep {
    Created,     // the temporary file exists, empty
    HalfWritten, // half of the bytes are in it
    Written,     // all of them, flushed to the disk
    Renamed,     // it has replaced the target (the folder is not yet flushed)
};
// Called at each step when set. A result other than 0 makes the step fail as if with that errno (the
// replacement then cleans up and reports it); a hook may also end the process there.
extern int (*OnReplaceStep)(ReplaceStep step);

// Replaces the contents of target with bytes as described above; a symbolic link is not followed (the
// caller names the file itself). A new file gets the permissions 0666 less the umask, a replaced one keeps
// its own. Before writing, removes what earlier replacements of target left behind
// (RemoveLeftoverTemporaries). On failure the target is as it was and no temporary file is left.
ReplaceResult ReplaceFileContents(const std::filesystem::path &target, const std::string &bytes);

// The file that a replacement of file writes: file itself or, for a symbolic link, the file the link
// finally points to (which need not exist yet), so that the link stays a link and its target gets the new
// contents. Fails (Other) when the links cannot be followed: a loop, an unreadable link.
ReplaceResult FinalTarget(const std::filesystem::path &file, std::filesystem::path &target);

// Puts prepared, a file written in full beside target, in target's place: prepared is given the
// permissions target has now (where target exists), flushed to the disk and renamed over target, and the
// folder is flushed. target is a final target (FinalTarget), not a link. On failure target is as it was and
// prepared is still there.
ReplaceResult PutInPlace(const std::filesystem::path &prepared, const std::filesystem::path &target);

// Removes the temporary files of target ("NAME.saving", "NAME.saving<digits>") that no replacement is
// writing: regular files of this user that nobody holds locked. Anything else of such a name stays.
// Returns how many were removed.
int RemoveLeftoverTemporaries(const std::filesystem::path &target);

// The phrase for an errno of a failed write to a file in folder: "the disk is full", "the folder \"...\"
// is read-only", ... and its kind; an errno without a phrase of its own gives the system's text.
ReplaceResult WriteProblem(int error, const std::filesystem::path &folder);

// What a name that is not a plain file stands for, as a noun: "folder", "named pipe", "device", ...
const char *FileTypeNoun(std::filesystem::file_type type);
