/*
 * Reads and writes the ordered sections of an IniDocument. parse() lower-cases section names and
 * keys, merges a repeated section into the first one, and lets a repeated key overwrite the
 * earlier value where it stands. text() writes the sections back in that order, quoting values
 * through written(). The lookups go through find(), which compares names exactly, so callers pass
 * lower-case names to match what parse() stored; setValue() keeps the case it is given.
 */
#include "services/inidocument.h"

namespace {

QString unquoted(QString value)
{
    value = value.trimmed();
    // Only a pair at both ends is removed: "\"a\"" gives a, while a lone quote or one inside the
    // value stays.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

// A value written so that it reads back the same here and in QSettings: one
// that starts or ends with a space, or holds a character QSettings would take
// apart (a comma makes a list, a semicolon a comment), is quoted.
QString written(const QString &value)
{
    // A value with a leading space, " x", is written as "\" x\""; parse() trims outside the quotes
    // and unquoted() then gives " x" back.
    const bool plain = value.trimmed() == value && !value.contains(QLatin1Char(','))
                       && !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"'))
                       && !value.contains(QLatin1Char('\\'));
    return plain ? value : QLatin1Char('"') + value + QLatin1Char('"');
}

} // namespace

IniDocument IniDocument::parse(const QByteArray &text, QStringList *problems)
{
    IniDocument document;
    Section *current = nullptr;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = QString::fromUtf8(lines.at(i)).trimmed();
        // A UTF-8 byte order mark on the first line would otherwise hide a section header there.
        if (i == 0 && line.startsWith(QChar(0xfeff)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed().toLower();
            current = document.find(name);
            if (!current) {
                document.m_sections.append(Section{name, {}});
                current = &document.m_sections.last();
            }
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // equals is -1 when there is no '=' and 0 when the key is empty, as in "=5"; a key line
        // before any section has nowhere to go.
        if (equals <= 0 || !current) {
            if (problems)
                problems->append(QStringLiteral("line %1 is not \"key = value\" in a [section]").arg(i + 1));
            continue;
        }
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = unquoted(line.mid(equals + 1));
        bool replaced = false;
        // A repeated key overwrites the value where the first one stood, so the last one read wins
        // without moving.
        for (auto &entry : current->entries) {
            if (entry.first == key) {
                entry.second = value;
                replaced = true;
            }
        }
        if (!replaced)
            current->entries.append({key, value});
    }
    return document;
}

QByteArray IniDocument::text() const
{
    QByteArray out;
    for (const Section &section : m_sections) {
        // A blank line goes between sections, and none before the first.
        if (!out.isEmpty())
            out += '\n';
        out += '[' + section.name.toUtf8() + "]\n";
        for (const auto &entry : section.entries)
            out += entry.first.toUtf8() + '=' + written(entry.second).toUtf8() + '\n';
    }
    return out;
}

bool IniDocument::hasSection(const QString &section) const
{
    return find(section) != nullptr;
}

bool IniDocument::has(const QString &section, const QString &key) const
{
    const Section *s = find(section);
    if (!s)
        return false;
    for (const auto &entry : s->entries) {
        if (entry.first == key)
            return true;
    }
    return false;
}

QString IniDocument::value(const QString &section, const QString &key, const QString &fallback) const
{
    const Section *s = find(section);
    if (s) {
        for (const auto &entry : s->entries) {
            if (entry.first == key)
                return entry.second;
        }
    }
    return fallback;
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = find(section);
    if (!s) {
        // A new section goes at the end under the name as given, which is not lower-cased here.
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (auto &entry : s->entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    s->entries.append({key, value});
}

IniDocument::Section *IniDocument::find(const QString &section)
{
    for (Section &s : m_sections) {
        if (s.name == section)
            return &s;
    }
    return nullptr;
}

const IniDocument::Section *IniDocument::find(const QString &section) const
{
    for (const Section &s : m_sections) {
        if (s.name == section)
            return &s;
    }
    return nullptr;
}
