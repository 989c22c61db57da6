#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The sections and "key = value" lines of a small INI file, in the order they
// were read, so that a file rewritten by the program keeps whatever it does
// not know itself (a section a newer version added, a key of its own) and
// reads the same to QSettings' IniFormat. Lines starting with ';' or '#' are
// comments; a value is taken as it stands after '=' (trimmed, one pair of
// double quotes removed). No escapes, no lists: a value holds no line break.
class IniDocument
{
public:
    struct Section
    {
        QString name;
        QList<QPair<QString, QString>> entries;
    };

    // Reads text; lines that are neither a section, a comment nor a
    // "key = value" are listed in problems with their line number.
    static IniDocument parse(const QByteArray &text, QStringList *problems = nullptr);
    QByteArray text() const;

    bool hasSection(const QString &section) const;
    bool has(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback = QString()) const;
    // Adds the section and the key when missing; the others keep their places.
    void setValue(const QString &section, const QString &key, const QString &value);

    QList<Section> sections() const { return m_sections; }

private:
    Section *find(const QString &section);
    const Section *find(const QString &section) const;

    QList<Section> m_sections;
};
