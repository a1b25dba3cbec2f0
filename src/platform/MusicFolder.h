// A search through the entries of one folder, one entry at a time, as the music player steps through its
// folder: find the first entry, move to the next, close. The entries are listed in name order (ignoring
// case) when the search starts.
#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>

class TFolderSearch
{
  public:
    // Starts a search of every entry of folder (files, sub-folders, links, special files, hidden or not).
    // False when the folder cannot be read or is empty.
    bool FindFirst(const QString &folder);
    // Moves to the next entry; false when there is none.
    bool FindNext();
    void FindClose();
    bool Open() const { return index >= 0 && index < entries.size(); }
    // The current entry (valid while Open()).
    const QFileInfo &Current() const { return entries[index]; }
    QString Name() const { return Open() ? Current().fileName() : QString(); }

  private:
    QList<QFileInfo> entries;
    qsizetype index = -1;
};

// True when entry is a music file the player opens: a plain file (not a folder, a link or a special file)
// whose name ends, from its last ".", in ".OGG" in any case.
bool IsMusicFile(const QFileInfo &entry);
