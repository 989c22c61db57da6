/*
 * Checks and splits outside text: whitespace-separated tokens of a byte buffer, host names and
 * IPv4 or IPv6 addresses with an optional port, and http or https web addresses. parseHostPort and
 * parseWebAddress both judge names by isHostNameOrIpv4, so a configured server host and the host
 * of a web address keep the same label rules. Bracketed IPv6 text goes through normalIpv6, which
 * lets QUrl check it and write it back. nextToken keeps its place only in the caller's int, so
 * repeated calls walk one buffer from start to end. The parsers return an invalid HostPort or QUrl
 * rather than a partial one.
 */
#include "common/textrules.h"

namespace {

// Limits of a DNS name as text: 253 characters in all and 63 per label, both checked in
// isHostNameOrIpv4.
constexpr int maxHostNameLength = 253;
constexpr int maxLabelLength = 63;
// "[" + the longest IPv6 text (45) + "]:65535", with room to spare; anything
// longer cannot be a host and port, and is refused before it is looked at.
constexpr int maxHostPortLength = 261;

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// An empty text is not a number, so an empty label never counts as all digits.
bool isAllDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// Four dot-separated numbers 0 to 255, without leading zeros (which some
// resolvers read as octal).
bool isDottedIpv4(const QList<QStringView> &labels)
{
    if (labels.size() != 4)
        return false;
    for (const QStringView label : labels) {
        // At most three digits keeps toInt small. "010" is refused for its leading zero and "256"
        // for its size, while "0" passes.
        if (!isAllDigits(label) || label.size() > 3 || (label.size() > 1 && label.at(0) == QLatin1Char('0'))
            || label.toInt() > 255)
            return false;
    }
    return true;
}

// Letters, digits and inner hyphens in labels of 1 to 63; a name whose last
// label is a number must be a dotted IPv4 address.
bool isHostNameOrIpv4(const QString &name)
{
    if (name.isEmpty() || name.size() > maxHostNameLength)
        return false;
    // Split keeps empty parts, so "a..b" or a trailing dot yields an empty label, which the loop
    // refuses.
    const QList<QStringView> labels = QStringView(name).split(QLatin1Char('.'));
    for (const QStringView label : labels) {
        if (label.isEmpty() || label.size() > maxLabelLength || label.startsWith(QLatin1Char('-'))
            || label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : label) {
            if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != QLatin1Char('-'))
                return false;
        }
    }
    return !isAllDigits(labels.constLast()) || isDottedIpv4(labels);
}

// The IPv6 address in normal form, or an empty string.
QString normalIpv6(const QString &address)
{
    // IPv6 text has at least two colons ("::1" has two), so other text is turned away before QUrl
    // sees it.
    if (address.count(QLatin1Char(':')) < 2)
        return QString();
    for (const QChar c : address) {
        if (!isAsciiDigit(c) && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
            && c != QLatin1Char(':') && c != QLatin1Char('.'))
            return QString();
    }
    QUrl check;
    // QUrl reads the address in strict mode, and host() hands back QUrl's own text of it.
    check.setHost(address, QUrl::StrictMode);
    return check.isValid() ? check.host() : QString();
}

bool hasSpaceOrControl(const QString &text)
{
    for (const QChar c : text) {
        // isSpace covers Unicode spaces; the category test adds controls such as \0 that are not
        // spaces.
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

bool isTokenSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Example: text "  ab cd" with maxLength 2 gives "ab" (position 4), then "cd" (position 7), then
// End. With maxLength 1, each token is TooLong but is still stepped over.
TokenResult nextToken(const QByteArray &text, int *position, int maxLength, QByteArray *token)
{
    const int size = text.size();
    // A negative start position is read as 0.
    int pos = qMax(0, *position);
    while (pos < size && isTokenSpace(text.at(pos)))
        ++pos;
    // Cleared before any return, so End and TooLong both leave the token empty.
    token->clear();
    if (pos >= size) {
        *position = size;
        return TokenResult::End;
    }
    const int start = pos;
    while (pos < size && !isTokenSpace(text.at(pos)))
        ++pos;
    *position = pos;
    if (maxLength >= 0 && pos - start > maxLength)
        return TokenResult::TooLong;
    *token = text.mid(start, pos - start);
    return TokenResult::Token;
}

int parsePort(const QString &text)
{
    // At most five digits keeps the sum at or below 99999, so it cannot overflow. "65536" sums to
    // 65536 and fails isValidPort, while "080" gives 80. 0 doubles as the failure value, since
    // port 0 is never valid.
    if (text.isEmpty() || text.size() > 5)
        return 0;
    int value = 0;
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return 0;
        value = value * 10 + (c.unicode() - '0');
    }
    return isValidPort(value) ? value : 0;
}

QString HostPort::authority(int defaultPort) const
{
    // A host holding a colon is written in brackets. Example: "::1" with port 8080 gives
    // "[::1]:8080", and with port 80 (the default) gives "[::1]".
    QString text = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (port != 0 && port != defaultPort)
        text += QLatin1Char(':') + QString::number(port);
    return text;
}

QUrl HostPort::httpUrl(const QString &path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    // The same rule as authority() with its default of 80: port 80 is never written.
    if (port != 0 && port != 80)
        url.setPort(port);
    url.setPath(path);
    return url;
}

HostPort parseHostPort(const QString &text)
{
    HostPort result;
    if (text.isEmpty() || text.size() > maxHostPortLength)
        return result;

    QString host;
    QString portText;
    bool hasPort = false;
    // Bracketed form: after ']' there must be nothing, or ':' and a port, so "[::1]x" is refused.
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return result;
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return result;
            portText = rest.mid(1);
            hasPort = true;
        }
        host = normalIpv6(text.mid(1, close - 1));
        if (host.isEmpty())
            return result;
    } else {
        // The first colon splits host from port. Bare "::1" leaves an empty host, which is
        // refused, and "host:80:90" leaves port text "80:90", which parsePort refuses.
        const int colon = text.indexOf(QLatin1Char(':'));
        host = colon < 0 ? text : text.left(colon);
        if (colon >= 0) {
            portText = text.mid(colon + 1);
            hasPort = true;
        }
        if (!isHostNameOrIpv4(host))
            return result;
        // Lower case, so "Example.COM" and "example.com" give the same host.
        host = host.toLower();
    }

    int port = 0;
    // "host:" gives empty port text, which parsePort turns into 0 and so a refusal. Text with no
    // colon keeps port 0, meaning none was given.
    if (hasPort) {
        port = parsePort(portText);
        if (port == 0)
            return result;
    }
    result.host = host;
    result.port = port;
    return result;
}

bool hasOnlyUrlCharacters(const QString &text)
{
    static const QByteArray allowed =
        QByteArrayLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                          "-._~:/?#[]@!$&'()*+,;=%");
    for (const QChar c : text) {
        // The 0x7e test comes first because the char cast keeps only the low byte. U+0161 would
        // become 0x61, 'a', and pass.
        if (c.unicode() > 0x7e || !allowed.contains(char(c.unicode())))
            return false;
    }
    return true;
}

QUrl parseWebAddress(const QString &text, WebAddressForm form)
{
    // Scheme prefix in any case; QUrl lower-cases it, which the scheme test below relies on.
    if (!text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return QUrl();
    if (hasSpaceOrControl(text) || (form == WebAddressForm::Base && !hasOnlyUrlCharacters(text)))
        return QUrl();
    // A colon promises a port, as in "host:port"; QUrl would read none.
    const int authorityStart = text.indexOf(QLatin1String("://")) + 3;
    int authorityEnd = text.size();
    for (const QChar end : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const int at = text.indexOf(end, authorityStart);
        if (at >= 0)
            authorityEnd = qMin(authorityEnd, at);
    }
    if (text.at(authorityEnd - 1) == QLatin1Char(':'))
        return QUrl();
    const QUrl url(text, QUrl::StrictMode);
    // port() is -1 when no port is written, so only an explicit ":0" is refused here.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.port() == 0)
        return QUrl();
    // The host obeys the same rule as a configured server host; a name in
    // another script counts in its ASCII form.
    const QString host = url.host(QUrl::FullyEncoded);
    // A host with a colon is IPv6 that QUrl has already checked in strict mode; only names and
    // IPv4 addresses go through the label rule.
    if (!host.contains(QLatin1Char(':')) && !isHostNameOrIpv4(host))
        return QUrl();
    if (form == WebAddressForm::Base && (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()))
        return QUrl();
    return url;
}

bool hasUrlScheme(const QString &text)
{
    const int end = text.indexOf(QLatin1String("://"));
    if (end < 1 || !isAsciiLetter(text.at(0)))
        return false;
    for (int i = 1; i < end; ++i) {
        const QChar c = text.at(i);
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != QLatin1Char('+') && c != QLatin1Char('-')
            && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

QString withHttpScheme(const QString &text)
{
    return hasUrlScheme(text) ? text : QStringLiteral("http://") + text;
}
