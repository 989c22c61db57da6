#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy of the program per working directory. Two copies in one
// folder would write the same files and upload every reading twice.
//
// The folder is taken with a lock on a file in it (LockFileName): the kernel
// lets go of it when the process ends, however it ends, so a copy that was
// killed never keeps the folder, and of two copies started at the same
// instant exactly one gets it. The copy holding the lock also listens on a
// local socket named after the folder; a later start finds it there, asks it
// to bring its window forward and leaves.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        First,    // this process runs the program and answers later starts
        Second,   // another copy runs here (asked to come forward, if it answered)
        Alone,    // neither the lock nor the socket could be set up: runs without the check
    };

    // directory is the working directory the copy runs in.
    explicit SingleInstance(const QString &directory, QObject *parent = nullptr);
    // Stops listening first and only then lets go of the folder, so that a
    // copy taking over never has its socket removed by this one.
    ~SingleInstance() override;

    // Takes the folder, or hands over to the copy that holds it. Blocks for
    // at most about HandOverMs while another copy answers (or, just ending,
    // lets go of the folder).
    static constexpr int HandOverMs = 3000;
    Role claim();

    // The lock file in the working directory. It stays there, empty, after
    // the program ends: removing it could let two copies lock two files.
    static constexpr const char *LockFileName = ".orvanta.lock";

    // The socket's full path: in the session's runtime folder, named after
    // the user and a digest of the folder's canonical path, so a folder
    // reached through a link meets the same copy and other users never meet
    // it at all.
    static QString serverName(const QString &directory);

signals:
    // A later start asked for the window.
    void activationRequested();

private:
    enum class Lock { Taken, Held, Unavailable };
    enum class Answer { Answered, Silent, NotThere };
    Lock tryLock();
    Role becomeFirst();
    Role claimWithoutLock();
    // Asks the copy listening on the socket to come forward: it answered,
    // it took the request and said nothing, or nobody listens.
    Answer askToComeForward(int timeoutMs);
    // Asks a copy that may run here to come forward: true when one is there
    // (said on standard error when it did not answer).
    bool runningCopyAsked(int timeoutMs);
    void answer();
    bool listen();

    QString lockPath;
    QString name;
    QLocalServer *server = nullptr;
    int lockFile = -1;
};
