#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy of the program per working directory. Two copies in one
// folder would write the same files and upload every reading twice, so the
// first start listens on a local socket named after the folder, and a later
// start finds it there, asks it to bring its window forward and leaves.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        First,    // this process runs the program and answers later starts
        Second,   // another copy runs here and was asked to come forward
        Alone,    // no socket could be set up: runs without the check
    };

    // directory is the working directory the copy runs in.
    explicit SingleInstance(const QString &directory, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Listens, or hands over to the copy that already does. A socket left
    // behind by a copy that ended without removing it is replaced. Blocks for
    // at most about HandOverMs while another copy answers.
    static constexpr int HandOverMs = 3000;
    Role claim();

    // The socket's full path: in the session's runtime folder, named after
    // the user and a digest of the folder's canonical path, so a folder
    // reached through a link meets the same copy and other users never meet
    // it at all.
    static QString serverName(const QString &directory);

signals:
    // A later start asked for the window.
    void activationRequested();

private:
    void answer();
    bool listen();

    QString name;
    QLocalServer *server = nullptr;
};
