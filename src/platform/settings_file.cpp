#include "platform/settings_file.h"

#include "engine/file_replace.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QLockFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringEncoder>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::chrono::milliseconds SettingsLockWait{3000};

namespace
{

// --- The text -------------------------------------------------------------------------------------------
// QSettings' INI format: a key keeps letters, digits, "_", "-" and "." and writes "/" as "\", any other
// character as %XX (up to U+00FF) or %UXXXX; a value is text with C-like escapes, quoted when it holds ";",
// "," or "=" or begins or ends with a blank, and other types are marked ("@ByteArray(...)", "@Variant(...)",
// ...). Lists are their items' texts joined by ", ".

bool IsAsciiLetterOrDigit(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsHexDigit(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void AppendKey(QByteArray &out, const QString &key)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if (IsAsciiLetterOrDigit(c) || c == '_' || c == '-' || c == '.') {
            out += static_cast<char>(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 0xF];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += Hex[(c >> shift) & 0xF];
        }
    }
}

// A value as the text QSettings stores for it, before the escapes.
QString ValueText(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QStringLiteral("@ByteArray(") + QString::fromLatin1(v.toByteArray()) + QLatin1Char(')');
    case QMetaType::QString:
    case QMetaType::QKeySequence:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        const QString text = v.toString();
        if (text.contains(QChar::Null)) return QStringLiteral("@String(") + text + QLatin1Char(')');
        return text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
    }
    case QMetaType::QRect: {
        const QRect r = v.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        const QSize s = v.toSize();
        return QString::asprintf("@Size(%d %d)", s.width(), s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = v.toPoint();
        return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    default: {
        // Anything else as its data stream, in the stream version QSettings reads it with.
        const bool dateTime = v.metaType().id() == QMetaType::QDateTime;
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            stream << v;
        }
        return QLatin1String(dateTime ? "@DateTime(" : "@Variant(") + QString::fromLatin1(bytes) +
               QLatin1Char(')');
    }
    }
}

void AppendText(QByteArray &out, const QString &text)
{
    // Marked binary values keep their bytes as they are, each below 256; any other text is UTF-8.
    const bool utf8 =
        !(text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")) ||
          text.startsWith(QLatin1String("@DateTime(")));
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    const qsizetype start = out.size();
    bool quoted = false;
    bool afterHexEscape = false; // a hex digit right after a numeric escape would read as part of it
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == ';' || c == ',' || c == '=') quoted = true;
        if (afterHexEscape && IsHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        afterHexEscape = false;
        switch (c) {
        case '\0':
            out += "\\0";
            afterHexEscape = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += static_cast<char>(c);
            break;
        default:
            if (c <= 0x1F || (c >= 0x7F && !utf8)) {
                out += "\\x" + QByteArray::number(c, 16);
                afterHexEscape = true;
            } else if (utf8) {
                out += QByteArray(toUtf8(QStringView(&qc, 1)));
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    if (quoted || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void AppendValue(QByteArray &out, const QVariant &v)
{
    const int type = v.metaType().id();
    // A list of one item other than a string list is stored whole, as its data stream.
    if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && v.toList().size() != 1)) {
        const QVariantList items = v.toList();
        if (items.isEmpty()) out += "@Invalid()";
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0) out += ", ";
            AppendText(out, ValueText(items[i]));
        }
    } else {
        AppendText(out, ValueText(v));
    }
}

// --- The write ------------------------------------------------------------------------------------------

StoreFailure Failed(StoreProblem problem, const std::string &reason)
{
    return {problem, QString::fromStdString(reason)};
}

StoreFailure Failed(const ReplaceResult &r)
{
    switch (r.problem) {
    case ReplaceProblem::None:
        return {};
    case ReplaceProblem::ReadOnlyFile:
        return Failed(StoreProblem::ReadOnlyFile, r.reason);
    case ReplaceProblem::ReadOnlyFolder:
        return Failed(StoreProblem::ReadOnlyFolder, r.reason);
    case ReplaceProblem::DiskFull:
        return Failed(StoreProblem::DiskFull, r.reason);
    case ReplaceProblem::SizeLimit:
        return Failed(StoreProblem::SizeLimit, r.reason);
    case ReplaceProblem::NotAFile:
    case ReplaceProblem::MissingFolder:
    case ReplaceProblem::Other:
        break;
    }
    return Failed(StoreProblem::Other, r.reason);
}

std::string Quoted(const QString &file)
{
    return '"' + file.toStdString() + '"';
}

std::int64_t Milliseconds(const timespec &t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// QSettings objects of this process take a file they have read for unchanged while its size and its
// modification time in milliseconds are: a replacement of the same size within the same millisecond would
// go unseen by them. It is dated a millisecond later than the file it replaced.
void DateAfter(const fs::path &file, const struct stat &replaced)
{
    struct stat now;
    if (::stat(file.c_str(), &now) != 0 || now.st_size != replaced.st_size ||
        Milliseconds(now.st_mtim) > Milliseconds(replaced.st_mtim))
        return;
    const std::int64_t later = Milliseconds(replaced.st_mtim) + 1;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(later / 1000);
    times[1].tv_nsec = static_cast<long>(later % 1000) * 1000000;
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

} // namespace

QByteArray SettingsFileText(const SettingsValues &values)
{
    QMap<QString, SettingsValues> sections;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        if (slash < 0)
            sections[QString()].insert(it.key(), it.value());
        else
            sections[it.key().left(slash)].insert(it.key().mid(slash + 1), it.value());
    }
    QByteArray out;
    for (auto section = sections.begin(); section != sections.end(); ++section) {
        QByteArray header;
        AppendKey(header, section.key());
        if (header.isEmpty())
            header = "[General]";
        else if (header.compare("general", Qt::CaseInsensitive) == 0)
            header = "[%General]"; // a section of that name, not the key's own values
        else
            header = '[' + header + ']';
        if (section != sections.begin()) out += '\n';
        out += header + '\n';
        for (auto value = section->begin(); value != section->end(); ++value) {
            AppendKey(out, value.key());
            out += '=';
            AppendValue(out, value.value());
            out += '\n';
        }
    }
    return out;
}

StoreFailure WriteSettingsFile(const QString &file, const SettingsValues &changes)
{
    const fs::path target(QFile::encodeName(file).toStdString());
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return Failed(StoreProblem::Other,
                      "its folder \"" + folder.string() + "\" cannot be made (" + ec.message() + ")");

    // Where it cannot succeed it fails before waiting for the lock. (In a read-only folder a stale lock
    // could not be removed either: QSettings waits for it for good.)
    const fs::file_status status = fs::status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
        return Failed(StoreProblem::Other, "something other than a file has its name");
    constexpr fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if (fs::exists(status) && (status.permissions() & anyWrite) == fs::perms::none)
        return Failed(StoreProblem::ReadOnlyFile, "the file is read-only");
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return Failed(WriteProblem(errno, folder));

    const QString lockName = file + QStringLiteral(".lock");
    QLockFile lock(lockName);
    if (!lock.tryLock(static_cast<int>(SettingsLockWait.count()))) {
        if (lock.error() == QLockFile::LockFailedError)
            return Failed(StoreProblem::Locked,
                          "another program keeps it locked (its lock file " + Quoted(lockName) + ")");
        if (lock.error() == QLockFile::PermissionError) return Failed(WriteProblem(EACCES, folder));
        return Failed(StoreProblem::Other, "its lock file " + Quoted(lockName) + " cannot be made");
    }

    // The file as it is now, under the lock, with the changes: values another program wrote meanwhile stay.
    // A file that exists but cannot be read is not written over, or its values would be lost.
    SettingsValues values;
    struct stat before;
    const bool existed = ::stat(target.c_str(), &before) == 0;
    if (existed) {
        const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return Failed(StoreProblem::Other,
                          std::string("it cannot be read (") + std::strerror(errno) + ")");
        ::close(fd);
        const QSettings current(file, QSettings::IniFormat);
        const QStringList keys = current.allKeys();
        for (const QString &key : keys)
            if (!key.isEmpty()) values.insert(key, current.value(key)); // (a damaged line gives an empty key)
    }
    for (auto it = changes.begin(); it != changes.end(); ++it)
        values.insert(it.key(), it.value());

    const QByteArray text = SettingsFileText(values);
    const ReplaceResult replaced =
        ReplaceFileContents(target, std::string(text.constData(), static_cast<std::size_t>(text.size())));
    if (!replaced) return Failed(replaced);
    if (existed) DateAfter(target, before);
    return {};
}
