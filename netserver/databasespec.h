#pragma once

#include <QString>

// Where the server keeps its data: a file path (SQLite) or a
// "postgresql://[user[:password]@][host][:port]/dbname[?host=/socket/dir]" URL.
struct DatabaseSpec
{
    enum class Kind { Invalid, Sqlite, Postgres };
    Kind kind = Kind::Invalid;
    QString path;       // SQLite file
    QString host;       // PostgreSQL host, or the folder of its Unix socket
    int port = 0;       // 0: the driver's default
    QString user;
    QString password;   // never logged
    QString database;

    bool isValid() const { return kind != Kind::Invalid; }
    // What may be logged: the file, or the URL without its password.
    QString displayName() const;
};

DatabaseSpec parseDatabaseSpec(const QString &text);
