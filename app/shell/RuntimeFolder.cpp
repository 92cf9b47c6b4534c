#include "app/shell/RuntimeFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>

#include "model/Text.h"

namespace {

QByteArray Bytes(const QString& s) { return QByteArray::fromStdString(ToUtf8(s.toStdU16String())); }
QString Name(const QByteArray& b) { return QString::fromStdU16String(FromFileName(b.toStdString())); }

// A folder of this user's (or root's, for the folders above it) that no
// other account can write in. lstat: a link planted by another user must
// not lead the lock elsewhere.
bool Closed(const QByteArray& path, bool rootMayOwn)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::geteuid() && !(rootMayOwn && st.st_uid == 0)) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString HostName()
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return QStringLiteral("localhost");
    QString h = QString::fromLatin1(host);
    for (QChar& c : h)
        if (c == QLatin1Char('/')) c = QLatin1Char('_');
    return h;
}

}  // namespace

bool IsPrivateFolder(const QString& dir)
{
    if (dir.isEmpty()) return false;
    // The session's folder may be reached through a link of the user's own.
    struct stat st {};
    const QByteArray path = Bytes(dir);
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString PrivateRuntimeFolder(const QString& cacheDir, const QString& host)
{
    if (!cacheDir.startsWith(QLatin1Char('/'))) return {};
    const QString parent = QDir::cleanPath(cacheDir) + QStringLiteral("/OrlatCenter");
    const QString dir = parent + QStringLiteral("/run-") + host;
    // The cache folder itself as the user has it; what is made here, 0700.
    if (!QDir().mkpath(cacheDir)) return {};
    for (const QString& d : {parent, dir}) {
        const QByteArray path = Bytes(d);
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return {};
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
        if ((st.st_mode & 0777) != 0700 && ::chmod(path.constData(), 0700) != 0) return {};
    }
    // The folder holding ours: one where another account could rename ours
    // away and put its own in its place is no home for the lock.
    if (!Closed(Bytes(QDir::cleanPath(cacheDir)), true)) return {};
    return dir;
}

QString UserCacheFolder()
{
    const QString xdg = QString::fromStdU16String(FromFileName(qgetenv("XDG_CACHE_HOME").toStdString()));
    if (xdg.startsWith(QLatin1Char('/'))) return xdg;
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty() || home[0] != '/') {
        const passwd* pw = ::getpwuid(::geteuid());
        if (pw == nullptr || pw->pw_dir == nullptr || pw->pw_dir[0] != '/') return {};
        home = pw->pw_dir;
    }
    return Name(home) + QStringLiteral("/.cache");
}

QString RuntimeFolder()
{
    const QString session = Name(qgetenv("XDG_RUNTIME_DIR"));
    if (IsPrivateFolder(session)) return session;
    const QString cache = UserCacheFolder();
    return cache.isEmpty() ? QString() : PrivateRuntimeFolder(cache, HostName());
}

void ProvideRuntimeFolder()
{
    if (IsPrivateFolder(Name(qgetenv("XDG_RUNTIME_DIR")))) return;
    const QString dir = RuntimeFolder();
    if (!dir.isEmpty()) qputenv("XDG_RUNTIME_DIR", Bytes(dir));
}
