#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The rules every part of the program reads outside text by: the tokens of
// the settings and server files, "host[:port]" and web addresses. Plain
// functions, so each rule exists once and the files, the dialog, the
// downloads and the panel cannot drift apart.

// ---- Tokens ----------------------------------------------------------------

// The bytes that separate tokens: space, \t, \n, \v, \f and \r.
bool isTokenSpace(char c);

enum class TokenResult {
    End,      // no token left
    Token,    // a token no longer than the limit
    TooLong   // a token longer than the limit: used up, but not handed out
};

// The next whitespace-separated token of text at or after *position. On
// Token, *token holds it; on TooLong, *token is left empty so an over-long
// token costs no copy. In both cases *position moves just past the token,
// so a reader stays in step with the items after it. A negative maxLength
// means no limit.
TokenResult nextToken(const QByteArray &text, int *position, int maxLength, QByteArray *token);

// ---- Ports and hosts ---------------------------------------------------------

// 1 to 5 decimal digits naming a port from 1 to 65535; 0 for anything else
// (empty, signs, spaces, 0, 65536, 99999999999).
int parsePort(const QString &text);
inline bool isValidPort(int port) { return port >= 1 && port <= 65535; }

// A host and an optional port, as "host", "host:port", "[v6]" or "[v6]:port".
struct HostPort
{
    QString host;   // a lower-case name, a dotted IPv4 address or an IPv6 address without brackets
    int port = 0;   // 0 when the text named none

    bool isValid() const { return !host.isEmpty(); }
    // "host", "host:port" or "[v6]:port"; the port is left out when it is
    // 0 or defaultPort (the Host header of a request on the scheme's port).
    QString authority(int defaultPort = 80) const;
    // "http://" + authority() + path.
    QUrl httpUrl(const QString &path) const;
};

// One rule for "host[:port]": a host name of letters, digits and inner
// hyphens in dot-separated labels (at most 63 characters each, 253 in all;
// no underscore, no empty label, so no trailing dot), a dotted IPv4 address
// (a name whose last label is all digits must be one), or a bracketed IPv6
// address; then optionally ':' and a port from 1 to 65535 ("host:" with no
// port is refused). No scheme, user, path or white space. An invalid
// HostPort when the text breaks the rule.
HostPort parseHostPort(const QString &text);

// ---- Web addresses ---------------------------------------------------------

// What a web address may carry besides scheme, host, port and path.
enum class WebAddressForm {
    // User info, query and fragment allowed: the address of a picture.
    Full,
    // Only printable ASCII of the URL set, and no user info, query or
    // fragment: an address opened in the browser or extended by a path.
    Base
};

// Characters a URL may hold as written: printable ASCII without the ones a
// browser or shell would treat specially.
bool hasOnlyUrlCharacters(const QString &text);

// The address when it is an absolute http or https address with a host (the
// scheme in any case: "HTTP://host/x" is one; the URL returned has it in
// lower case), no white space or control characters, and no more than the
// form allows. An invalid QUrl otherwise.
QUrl parseWebAddress(const QString &text, WebAddressForm form = WebAddressForm::Full);
inline bool isWebAddress(const QString &text, WebAddressForm form = WebAddressForm::Full)
{
    return parseWebAddress(text, form).isValid();
}

// True when the text starts with a URL scheme ("letter, then letters, digits,
// '+', '-' or '.'") followed by "://", in any case.
bool hasUrlScheme(const QString &text);
// The text with "http://" in front unless it already starts with a scheme.
QString withHttpScheme(const QString &text);
