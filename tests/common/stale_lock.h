// The settings file as a player's, for tests that may run as root: its owner, and the lock file that a
// program killed while it wrote the file leaves behind.
#pragma once

#include "common/read_only_folder.h"

#include <QFile>
#include <QLockFile>
#include <QString>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

// Where the tests run as root, the player is nobody: the player's files are nobody's. False when that failed.
inline bool GiveToThePlayer(const QString &name)
{
    if (::geteuid() != 0) return true;
    return ::chown(name.toLocal8Bit().constData(), TReadOnlyFolder::Nobody, TReadOnlyFolder::Nobody) == 0;
}

// Leaves the lock file of file as a program killed while it held it would: naming a process that has ended,
// and the player's. False when it is not there.
inline bool LeaveStaleLock(const QString &file)
{
    const QString lockName = file + QStringLiteral(".lock");
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(lockName);
        lock.lock();
        std::_Exit(0); // without unlocking
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return QFile::exists(lockName) && GiveToThePlayer(lockName);
}
