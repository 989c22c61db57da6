#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class GroupWriter;
class Metrics;
class ReadPool;

// The HTTP side of orvanta-server: one network thread runs every connection
// (Boost.Beast on one io_context); uploads go to the group writer, reads to
// the read pool, and each answer is written back on the network thread. No
// state of its own beyond the connections, so several instances may serve
// one database. The writer and the read pool call back into it: stop both
// before the server is destroyed.
class HttpServer
{
public:
    struct Settings
    {
        QString accessCode;
        QByteArray setServerBody;
        int timeoutSeconds = 15;       // to read a request, and the longest a connection may idle
        std::size_t bodyLimit = 8192;  // larger bodies are answered 413
        int readingsLimit = 1000;      // rows in one page of readings
        int stopGraceMs = 500;         // how long stop() lets answers in progress finish
        // The pages: the map's tile template (empty: none) and its credit,
        // where Debian's JavaScript libraries are, and the address users
        // reach the server at (the tutorial names it).
        QString tilesTemplate;
        QString tilesAttribution;
        QString javascriptDir = QStringLiteral("/usr/share/javascript");
        QString publicUrl;
    };

    HttpServer(Settings settings, GroupWriter &writer, ReadPool &readers, Metrics &metrics,
               std::function<qint64()> clock = {});
    ~HttpServer();

    // Binds and listens; port 0 takes a free one.
    bool listen(const QString &address, quint16 port, QString *error);
    quint16 port() const;
    // The library files the pages need that could not be read at start.
    QStringList missingStaticFiles() const;
    // The body of /orvanta/setserver.txt, when it names the port listen()
    // chose; before run().
    void setSetServerBody(const QByteArray &body);
    // Ends run() on SIGINT and SIGTERM.
    void stopOnSignals();
    // Serves on the calling thread until stop().
    void run();
    // Stops accepting, gives answers in progress a moment, then ends run().
    // Safe from any thread.
    void stop();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
