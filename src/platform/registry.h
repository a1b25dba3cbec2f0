// The game's key in the user's settings store: "Software\Velto Reversi" with the sections "net" and
// "options" as groups of string values, and binary values directly in the key. On Windows this is the
// registry key itself; elsewhere a native settings file under the user's configuration folder.
//
// Each reader and writer opens the key, does its work and closes it again (the destructor writes pending
// changes out).
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <cstddef>
#include <memory>

class Registry
{
  public:
    // The user's own key.
    Registry();
    // A key kept in the given settings file instead (tests, portable setups).
    explicit Registry(const QString &filePath);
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

    // Writes pending changes out now; false when the store could not be written.
    bool Flush();
    // Where the values are kept (the file, or the registry path on Windows).
    QString Location() const;

  private:
    std::unique_ptr<QSettings> settings;
};
