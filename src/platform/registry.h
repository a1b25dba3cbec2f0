// The game's key in the user's settings store: "Software\Velto Reversi" with the sections "net" and
// "options" as groups of string values, and binary values directly in the key. It is kept in a settings file
// under the user's configuration folder ("Velto Reversi.conf"), in QSettings' INI format.
//
// Each reader and writer opens the key, does its work and closes it again. Values written through a key are
// held by it and go into the file together, in one write of QSettings (platform/settings_file.h), when
// Flush is called, or else when the key is closed.
#pragma once

#include "platform/settings_file.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <chrono>
#include <cstddef>
#include <memory>

class Registry
{
  public:
    // The user's own key.
    Registry();
    // A key kept in the given settings file instead (tests, portable setups).
    explicit Registry(const QString &filePath);
    // Writes the values written since the last Flush, as Flush does; a failure goes untold.
    ~Registry();

    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // The stored text of a value of a section, or def when the section or the value is missing. A value
    // stored with another type than text also gives def.
    QString ReadString(const QString &section, const QString &name, const QString &def) const;
    // Writes a text value into a section, creating the section when it is missing.
    void WriteString(const QString &section, const QString &name, const QString &value);

    enum class BinaryStatus {
        Missing,         // no such value: nothing was read
        Read,            // the bytes were copied
        TooLong,         // a binary value longer than the buffer: nothing was read
        NotBinary,       // a value of another type: nothing was read
        StoreUnreadable, // the store itself could not be read (whether it holds the value is unknown)
    };
    struct BinaryResult {
        BinaryStatus status = BinaryStatus::Missing;
        std::size_t count = 0; // bytes copied
        bool Failed() const { return status == BinaryStatus::TooLong || status == BinaryStatus::NotBinary; }
    };
    // Reads a binary value of the key (not of a section) into buffer, at most maxSize bytes. Tells a store
    // that could not be read only when asked before anything is written through this key.
    BinaryResult ReadBinary(const QString &name, void *buffer, std::size_t maxSize) const;
    // Writes size bytes as a binary value of the key.
    void WriteBinary(const QString &name, const void *data, std::size_t size);
    // Whether the key holds a value of that name (of any type).
    bool Contains(const QString &name) const;
    // Stores a value of the key once more under another name, with its type and contents as they are.
    void CopyValue(const QString &from, const QString &to);

    // Writes every value written through this key and not yet in the file, all in one write of QSettings;
    // the file's other values stay as they are there. It never waits for good: a read-only file or folder
    // and a full disk fail at once, a lock file held by another program is waited for SettingsLockWait at
    // most.
    // False when the file could not be written: Failure() says why, and the values stay held for a later
    // Flush. True when there was nothing to write. A lock another program holds is waited for lockWait at
    // most.
    bool Flush(std::chrono::milliseconds lockWait = SettingsLockWait);
    // Why the last Flush failed (problem None after one that succeeded).
    const StoreFailure &Failure() const { return failure; }
    // Where the values are kept.
    QString Location() const;

  private:
    QVariant Value(const QString &key) const;

    QString path;
    std::unique_ptr<QSettings> settings; // the file as read
    SettingsValues pending;              // written through this key, not yet in the file
    bool unflushed = false;              // written to since the last Flush
    StoreFailure failure;
};
