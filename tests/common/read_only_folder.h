// A folder that the code under test cannot write, also when the tests run as root, whom no permission bits
// stop. While a TReadOnlyFolder lives the folder's permissions are r-x for everyone and, in a process running
// as root, the calling thread's file system user and group are "nobody" (setfsuid and setfsgid act on the
// calling thread only, and drop root's permission overrides with it), so that thread meets the folder as any
// user would. Everything the thread is to reach must then be open to others: the folder's parents need
// their x bit for others, and files in the folder that the code under test is to read or write need theirs.
// Other threads, and the process after the object is gone, act as before.
#pragma once

#include <filesystem>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

class TReadOnlyFolder
{
  public:
    static constexpr uid_t Nobody = 65534;

    explicit TReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder))
    {
        SetMode(0555);
        Become(true);
    }
    ~TReadOnlyFolder()
    {
        Become(false);
        SetMode(0755);
    }
    TReadOnlyFolder(const TReadOnlyFolder &) = delete;
    TReadOnlyFolder &operator=(const TReadOnlyFolder &) = delete;

    // The folder can be written from now on (by anyone: in a root process files made meanwhile belong to
    // nobody), or again not.
    void MakeWritable() { SetMode(0777); }
    void MakeReadOnly() { SetMode(0555); }
    // True when the thread acts as nobody (the process runs as root).
    bool ActsAsNobody() const { return asNobody_; }

    // Runs f as the process itself (as root, where it runs as root), then returns to nobody.
    template <class F> void AsProcess(F f)
    {
        const bool was = asNobody_;
        Become(false);
        f();
        Become(was);
    }

  private:
    void SetMode(mode_t mode)
    {
        AsProcess([&] { ::chmod(folder_.c_str(), mode); });
    }
    void Become(bool nobody)
    {
        if (::geteuid() != 0) return;
        if (nobody) {
            ::setfsgid(Nobody);
            ::setfsuid(Nobody);
        } else {
            ::setfsuid(0);
            ::setfsgid(0);
        }
        asNobody_ = nobody;
    }

    std::filesystem::path folder_;
    bool asNobody_ = false;
};
