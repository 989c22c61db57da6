#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Which kinds of file writing fail at the moment (the value files, the
// hourly logs, "widget.png", ...), so that a failure is told to the user once
// when it starts, not at every cycle, and its end is noticed.
class FileProblems
{
public:
    // Notes a failure; true when this kind was not failing before.
    bool fail(const QString &kind, const QString &message);
    // Notes a success; true when this kind was failing until now.
    bool succeed(const QString &kind);

    bool isEmpty() const { return m_failing.isEmpty(); }
    // The messages of every kind failing now, in the order of their kinds.
    QStringList messages() const { return m_failing.values(); }

private:
    QMap<QString, QString> m_failing;
};
