/*
 * Gives each data-driven test a fresh database on the backend named in its row. addBackendRows
 * adds an sqlite row and a postgresql row. OPEN_TEST_DATABASE fetches that row's backend, builds a
 * TestDatabase from it, and fails the test with the recorded problem unless ok() holds. For SQLite
 * the database is a file in the object's own temporary folder; for PostgreSQL a new database is
 * created in the cluster named by ORVANTA_TEST_POSTGRES, under a name unique to the process and
 * the object. Tests then hand spec to in-process storage, or argument() to the server program.
 */
#pragma once

#include "netserver/databasespec.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A fresh, empty database for one test: an SQLite file in a scratch folder,
// or a new database in the PostgreSQL cluster tests/netserver/with-postgres
// started. Without that cluster a PostgreSQL test fails; it never passes
// silently.
class TestDatabase
{
public:
    // "sqlite" or "postgresql"; check ok() (and error()) after.
    explicit TestDatabase(const QString &backend)
    {
        if (backend == QLatin1String("sqlite")) {
            if (!folder.isValid()) {
                problem = QStringLiteral("no scratch folder");
                return;
            }
            // The file need not exist yet; the folder lives as long as this object, and the
            // database file goes with it.
            spec = parseDatabaseSpec(folder.filePath(QStringLiteral("server.sqlite")));
            return;
        }
        const QString cluster = qEnvironmentVariable("ORVANTA_TEST_POSTGRES");
        if (cluster.isEmpty()) {
            problem = QStringLiteral("ORVANTA_TEST_POSTGRES is not set: run the test through "
                                     "tests/netserver/with-postgres (ctest does)");
            return;
        }
        const DatabaseSpec admin = parseDatabaseSpec(cluster);
        // Shared by every TestDatabase in the process; together with the pid it keeps names apart,
        // e.g. pid 4242 gives orvanta_test_4242_0, then orvanta_test_4242_1.
        static QAtomicInt counter;
        const QString name = QStringLiteral("orvanta_test_%1_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(counter.fetchAndAddRelaxed(1));
        {
            // The connection handle lives only inside this block, so it is gone before
            // removeDatabase is called on its name below.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test-admin"));
            db.setHostName(admin.host);
            db.setUserName(admin.user);
            db.setDatabaseName(admin.database);
            if (!db.open()) {
                problem = db.lastError().text();
            } else {
                QSqlQuery create(db);
                if (!create.exec(QStringLiteral("CREATE DATABASE %1").arg(name)))
                    problem = create.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test-admin"));
        // spec is filled even when the database could not be created; ok() still reports false
        // because problem is then set.
        spec = admin;
        spec.database = name;
    }

    bool ok() const { return problem.isEmpty() && spec.isValid(); }
    QString error() const { return problem; }
    // As the command line gives it.
    QString argument() const
    {
        if (spec.kind == DatabaseSpec::Kind::Sqlite)
            return spec.path;
        return QStringLiteral("postgresql://%1@/%2?host=%3").arg(spec.user, spec.database, spec.host);
    }

    DatabaseSpec spec;

private:
    QTemporaryDir folder;
    QString problem;
};

// Both backends, as rows of a data-driven test.
inline void addBackendRows()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

// Expands to several statements, so it belongs at the top of a test function whose data has a
// backend column; on failure QVERIFY2 returns from that function.
#define OPEN_TEST_DATABASE(name)                                                                                 \
    QFETCH(QString, backend);                                                                                    \
    TestDatabase name(backend);                                                                                  \
    QVERIFY2(name.ok(), qPrintable(name.error()))
