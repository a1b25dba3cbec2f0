/*
 * Holds a QSettings view of the settings file and a map of pending writes; reads look in the
 * pending map first and then in the file. Writes only touch the map until Flush hands it all to
 * WriteSettingsFile in one write. On success the map is cleared and QSettings is reopened on the
 * same path, so later reads see the file as now stored. The destructor flushes only when something
 * was written since the last Flush.
 */
#include "platform/registry.h"

#include <QVariant>
#include <cstring>

namespace
{
// Joins section and name into a QSettings group key, for example "options" and "sound" give
// "options/sound".
QString Path(const QString &section, const QString &name)
{
    return section + QLatin1Char('/') + name;
}
} // namespace

Registry::Registry()
{
    // With no application name the organisation's own file is the key: <config>/Velto Reversi.conf.
    settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           QStringLiteral("Velto Reversi"), QString());
    // Only the user's own key counts; system-wide files must not supply values.
    settings->setFallbacksEnabled(false);
    // The path comes from QSettings, so Flush writes the same file this QSettings reads.
    path = settings->fileName();
}

Registry::Registry(const QString &filePath)
    : path(filePath), settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
    settings->setFallbacksEnabled(false);
}

Registry::~Registry()
{
    if (unflushed) Flush();
}

QVariant Registry::Value(const QString &key) const
{
    // Pending values shadow the file's, so a value written but not yet flushed reads back at once.
    const auto held = pending.constFind(key);
    return held != pending.constEnd() ? *held : settings->value(key);
}

QString Registry::ReadString(const QString &section, const QString &name, const QString &def) const
{
    const QVariant v = Value(Path(section, name));
    // A value stored under the same path with another type, such as a byte array, gives def.
    if (!v.isValid() || v.typeId() != QMetaType::QString) return def;
    return v.toString();
}

void Registry::WriteString(const QString &section, const QString &name, const QString &value)
{
    pending.insert(Path(section, name), value);
    unflushed = true;
}

Registry::BinaryResult Registry::ReadBinary(const QString &name, void *buffer, std::size_t maxSize) const
{
    BinaryResult result;
    if (!Contains(name)) {
        // Right after the key is opened, an access error means its file could not be read.
        if (pending.isEmpty() && settings->status() == QSettings::AccessError)
            result.status = BinaryStatus::StoreUnreadable;
        return result;
    }
    const QVariant v = Value(name);
    if (v.typeId() != QMetaType::QByteArray) {
        result.status = BinaryStatus::NotBinary;
        return result;
    }
    const QByteArray bytes = v.toByteArray();
    // A 10-byte value with maxSize 8 gives TooLong, and buffer stays untouched.
    if (static_cast<std::size_t>(bytes.size()) > maxSize) {
        result.status = BinaryStatus::TooLong;
        return result;
    }
    // An empty value copies nothing but still counts as Read, with count 0.
    if (!bytes.isEmpty()) std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    result.status = BinaryStatus::Read;
    result.count = static_cast<std::size_t>(bytes.size());
    return result;
}

void Registry::WriteBinary(const QString &name, const void *data, std::size_t size)
{
    pending.insert(name, QByteArray(static_cast<const char *>(data), static_cast<qsizetype>(size)));
    unflushed = true;
}

bool Registry::Contains(const QString &name) const
{
    return pending.contains(name) || settings->contains(name);
}

void Registry::CopyValue(const QString &from, const QString &to)
{
    // When from is missing, an invalid QVariant is held under to.
    pending.insert(to, Value(from));
    unflushed = true;
}

bool Registry::Flush(std::chrono::milliseconds lockWait)
{
    // Cleared before the write, so the destructor does not repeat a Flush that failed here.
    unflushed = false;
    if (pending.isEmpty()) {
        failure = {};
        return true;
    }
    failure = WriteSettingsFile(path, pending, lockWait);
    if (failure) return false;
    pending.clear();
    // The file as it is now: the values just written, and those others wrote before.
    const bool fallbacks = settings->fallbacksEnabled();
    // A fresh QSettings rereads the file instead of reusing the old object's contents; the
    // fallback setting is carried over to it.
    settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    settings->setFallbacksEnabled(fallbacks);
    return true;
}

QString Registry::Location() const
{
    return path;
}
