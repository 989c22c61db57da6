// Claims a folder the way the program does at start and tells how it went,
// for the tests that start copies in separate processes and kill them:
//   instance-holder FOLDER [START_MS]
// It waits until the wall clock reaches START_MS (so that several copies
// claim at the same instant), claims, prints "first", "second" or "alone"
// on a line of its own, and then: the first copy stays until it is killed,
// printing "asked" for every later start that asked it to come forward; the
// others end at once with status 0.
#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    if (argc > 2) {
        const qint64 start = QByteArray(argv[2]).toLongLong();
        const qint64 wait = start - QDateTime::currentMSecsSinceEpoch();
        if (wait > 0)
            QThread::msleep(static_cast<unsigned long>(wait));
    }
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    const SingleInstance::Role role = instance.claim();
    std::puts(role == SingleInstance::Role::First ? "first" : role == SingleInstance::Role::Second ? "second" : "alone");
    std::fflush(stdout);
    if (role != SingleInstance::Role::First)
        return 0;
    QObject::connect(&instance, &SingleInstance::activationRequested, [] {
        std::puts("asked");
        std::fflush(stdout);
    });
    return app.exec();
}
