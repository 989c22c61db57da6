#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM (a logout, a shutdown), SIGINT (Ctrl+C in a terminal) and
// SIGHUP into a Qt signal on the GUI thread, so they end the program the way
// File › Exit does: settings and the panel position saved, the engine
// stopped, no file left half written. The handler only writes one byte to a
// socket pair, the one thing that is safe inside a signal handler. One
// watcher at a time.
class SignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit SignalWatcher(QObject *parent = nullptr);
    ~SignalWatcher() override;

    // False when the socket pair or the handlers could not be set up.
    bool isWatching() const { return notifier != nullptr; }

signals:
    void quitRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *notifier = nullptr;
};
