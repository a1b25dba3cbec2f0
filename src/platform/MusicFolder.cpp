/*
 * Lists a folder's entries once, sorted by name ignoring case, and walks them by index; -1, or an
 * index past the end, means no open search.
 */
#include "platform/MusicFolder.h"

#include <QDir>

bool TFolderSearch::FindFirst(const QString &folder)
{
    FindClose();
    const QDir dir(folder);
    if (!dir.exists()) return false;
    entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name | QDir::IgnoreCase);
    if (entries.isEmpty()) return false;
    index = 0;
    return true;
}

bool TFolderSearch::FindNext()
{
    // A closed or finished search stays that way, because the index never moves more than one past
    // the end.
    if (!Open()) return false;
    ++index;
    return Open();
}

void TFolderSearch::FindClose()
{
    entries.clear();
    index = -1;
}

bool IsMusicFile(const QFileInfo &entry)
{
    // Folders, links and special files (pipes, sockets, devices) are skipped: opening a pipe would
    // block the game.
    if (entry.isSymLink() || !entry.isFile()) return false;
    const QString name = entry.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Matches from the last dot: "a.b.ogg" and ".Ogg" match, while "ogg" has no dot and does not.
    return dot >= 0 && name.mid(dot).toUpper() == QLatin1String(".OGG");
}
