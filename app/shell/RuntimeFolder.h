#pragma once
// The folder of the instance lock and socket: one nobody else can write in.
// The session's runtime folder ($XDG_RUNTIME_DIR) when it is this user's
// own and closed to others; else (su, a bare X server, a service) a folder
// made for it under the user's cache folder, never the shared temporary
// folder, where another account could make the lock and socket first.
#include <QString>

// Whether dir is a folder of this user's (the effective uid) that no one
// else can write in.
bool IsPrivateFolder(const QString& dir);

// cacheDir/OrlatCenter/run-<host> (the host: a home shared over the network
// must not make two machines one instance), made 0700 when missing. Empty
// when cacheDir is not absolute, the folder cannot be made, or it or the
// folder it lies in is not this user's own and closed to others.
QString PrivateRuntimeFolder(const QString& cacheDir, const QString& host);

// The user's cache folder: $XDG_CACHE_HOME when absolute, else ~/.cache
// ($HOME, or the account's home folder). Empty when there is none.
QString UserCacheFolder();

// $XDG_RUNTIME_DIR when private, else PrivateRuntimeFolder of the user's
// cache folder, else empty (no hand-over: the program runs alone).
QString RuntimeFolder();

// Sets XDG_RUNTIME_DIR to the private folder when the session set none (or
// one that is not private), so that Qt's own look-ups (the platform
// plugin's at start) find one and stay quiet. Before the QApplication,
// while no other thread runs.
void ProvideRuntimeFolder();
