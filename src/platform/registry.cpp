#include "platform/registry.h"

#include <QVariant>
#include <cstring>

namespace
{
QString Path(const QString &section, const QString &name)
{
    return section + QLatin1Char('/') + name;
}
} // namespace

Registry::Registry()
{
#ifdef Q_OS_WIN
    settings = std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\Velto Reversi"),
                                           QSettings::NativeFormat);
#else
    // With no application name the organisation's own file is the key: <config>/Velto Reversi.conf.
    settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           QStringLiteral("Velto Reversi"), QString());
#endif
    // Only the user's own key counts; system-wide files must not supply values.
    settings->setFallbacksEnabled(false);
}

Registry::Registry(const QString &filePath)
    : settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
    settings->setFallbacksEnabled(false);
}

Registry::~Registry() = default;

QString Registry::ReadString(const QString &section, const QString &name, const QString &def) const
{
    const QVariant v = settings->value(Path(section, name));
    if (!v.isValid() || v.typeId() != QMetaType::QString) return def;
    return v.toString();
}

void Registry::WriteString(const QString &section, const QString &name, const QString &value)
{
    settings->setValue(Path(section, name), value);
}

Registry::BinaryResult Registry::ReadBinary(const QString &name, void *buffer, std::size_t maxSize) const
{
    BinaryResult result;
    if (!settings->contains(name)) {
        // Right after the key is opened, an access error means its file could not be read.
        if (settings->status() == QSettings::AccessError) result.status = BinaryStatus::StoreUnreadable;
        return result;
    }
    const QVariant v = settings->value(name);
    if (v.typeId() != QMetaType::QByteArray) {
        result.status = BinaryStatus::NotBinary;
        return result;
    }
    const QByteArray bytes = v.toByteArray();
    if (static_cast<std::size_t>(bytes.size()) > maxSize) {
        result.status = BinaryStatus::TooLong;
        return result;
    }
    if (!bytes.isEmpty()) std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    result.status = BinaryStatus::Read;
    result.count = static_cast<std::size_t>(bytes.size());
    return result;
}

void Registry::WriteBinary(const QString &name, const void *data, std::size_t size)
{
    settings->setValue(name, QByteArray(static_cast<const char *>(data), static_cast<qsizetype>(size)));
}

bool Registry::Contains(const QString &name) const
{
    return settings->contains(name);
}

void Registry::CopyValue(const QString &from, const QString &to)
{
    settings->setValue(to, settings->value(from));
}

bool Registry::Flush()
{
    settings->sync();
    return settings->status() == QSettings::NoError;
}

QString Registry::Location() const
{
    return settings->fileName();
}
