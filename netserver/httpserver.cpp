/*
 * Serves the station network over HTTP on one io_context. The acceptor gives each socket to a
 * Session on its own strand, and the Session reads one bounded request and passes it to
 * Impl::handle, which routes by path and method. Uploads are parsed here and handed to the
 * GroupWriter, while API and page reads are posted to the ReadPool and run with a Storage pointer
 * that may be null. Every answer comes back through a Respond callback that posts the Reply onto
 * the session's executor, where send writes it and then reads the next request or closes. listen
 * must succeed before run does any work, and stop closes the acceptor and ends run after a grace
 * timer.
 */
#include "netserver/httpserver.h"

#include "netserver/apijson.h"
#include "netserver/groupwriter.h"
#include "netserver/metrics.h"
#include "netserver/netlog.h"
#include "netserver/readpool.h"
#include "netserver/serveroptions.h"
#include "netserver/staticfiles.h"
#include "netserver/storage.h"
#include "netserver/uploadrules.h"
#include "netserver/webpages.h"

#include <QDateTime>
#include <QUrl>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <optional>

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

namespace {

// An answer built by the handlers and turned into a Beast response only in Session::send. Headers
// are applied with set, so a repeated name keeps its last value. close ends the connection even
// when the client asked for keep-alive.
struct Reply
{
    unsigned status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool close = false;
};

// The body is the text plus a newline, so textReply(404, "not found") sends "not found\n" as plain
// UTF-8 text.
Reply textReply(unsigned status, const std::string &text)
{
    Reply reply;
    reply.status = status;
    reply.body = text + '\n';
    return reply;
}

// Status stays at the default 200; every error case uses textReply instead.
Reply jsonReply(const QByteArray &json)
{
    Reply reply;
    reply.contentType = "application/json";
    reply.body = json.toStdString();
    return reply;
}

// Every page allows only the server's own scripts, styles and data, and the
// map's tiles; no inline script, no frames, nothing posted elsewhere.
std::string securityPolicy(const QString &tilesOrigin)
{
    // Images may come from this server or from data: URLs. The tiles origin is added only when one
    // was derived, so with an origin O the directive reads img-src 'self' data: O.
    std::string images = "img-src 'self' data:";
    if (!tilesOrigin.isEmpty())
        images += ' ' + tilesOrigin.toStdString();
    return "default-src 'none'; script-src 'self'; style-src 'self'; " + images
        + "; connect-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
}

// Every HTML page carries the same policy string, which is built once in the Impl constructor,
// along with nosniff and a same-origin referrer rule.
Reply htmlReply(unsigned status, const QByteArray &html, const std::string &policy)
{
    Reply reply;
    reply.status = status;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = html.toStdString();
    reply.headers.emplace_back("Content-Security-Policy", policy);
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    reply.headers.emplace_back("Referrer-Policy", "same-origin");
    // The readings change every minute: always ask again.
    reply.headers.emplace_back("Cache-Control", "no-cache");
    return reply;
}

// A chart's named range ending now: its length and bucket width, so each
// range is a few hundred buckets of whole minutes.
struct ChartRange
{
    const char *name;
    qint64 seconds;
    qint64 bucketSeconds;
};
// stationSeries matches the range query parameter against these names by exact comparison. For
// example, "7d" is 604800 seconds cut into 1800-second buckets.
constexpr ChartRange chartRanges[] = {
    {"24h", 24 * 3600, 300},             // 288 buckets: every 5-minute reading
    {"7d", 7 * 86400, 1800},             // 336
    {"30d", 30 * 86400, 3 * 3600},       // 240
    {"1y", 365 * 86400, 86400},          // 365 days
};
// Upper bound on the bucket count that a custom from/to request may ask for. All four named ranges
// stay below it, with at most 365 buckets.
constexpr int maxBuckets = 500;

// The short reason is used both as the plain-text body of a refused upload and in the log line.
// The return after the switch covers a value outside the listed enumerators.
const char *reasonText(UploadOutcome outcome)
{
    switch (outcome) {
    case UploadOutcome::Stored: return "stored";
    case UploadOutcome::Duplicate: return "already stored";
    case UploadOutcome::BadRequest: return "malformed upload";
    case UploadOutcome::AccessCode: return "wrong access code";
    case UploadOutcome::WrongKey: return "wrong or missing station key";
    case UploadOutcome::TooSoon: return "too soon after the last upload";
    case UploadOutcome::Future: return "reading dated in the future";
    case UploadOutcome::Implausible: return "implausible value";
    case UploadOutcome::TooLarge: return "request too large";
    case UploadOutcome::DatabaseError: return "database unavailable";
    }
    return "refused";
}

} // namespace

// Holds the settings, references to the shared writer, read pool and metrics, and the
// single-threaded io_context with its acceptor, optional signal set and stop timer. Sessions keep
// a raw pointer to it.
struct HttpServer::Impl
{
    Impl(Settings settings, GroupWriter &writer, ReadPool &readers, Metrics &metrics, std::function<qint64()> clock)
        : settings(std::move(settings)), writer(writer), readers(readers), metrics(metrics), clock(std::move(clock))
    {
        // Without a clock, the server uses wall-clock seconds since the epoch. A caller may pass
        // its own clock so that time-dependent answers are repeatable.
        if (!this->clock)
            this->clock = [] { return QDateTime::currentSecsSinceEpoch(); };
        // Computed once after settings is moved in, then reused for every HTML reply.
        policy = securityPolicy(tilesOrigin(this->settings.tilesTemplate));
    }

    using Respond = std::function<void(Reply)>;
    void accept();
    void handle(const http::request<http::string_body> &request, const std::string &peer, Respond respond);
    void upload(bool weatherUnderground, const QByteArray &form, const std::string &peer, Respond respond);
    void stationReadings(const QString &name, const QByteArray &query, Respond respond);
    void stationSeries(const QString &name, const QByteArray &query, Respond respond);
    void pages(const std::string_view &path, const QByteArray &query,
               const http::request<http::string_body> &request, Respond respond);
    PageFrame frame() const;

    Settings settings;
    GroupWriter &writer;
    ReadPool &readers;
    Metrics &metrics;
    std::function<qint64()> clock;
    // Initialised from settings, which is declared earlier and so is constructed first. Moving
    // this member above settings would read a QString that is not yet constructed.
    StaticFiles statics{settings.javascriptDir};
    std::string policy;
    // Concurrency hint 1 matches run() being called from a single thread.
    net::io_context io{1};
    // acceptor and grace are declared after io, so io exists when they bind to it and is destroyed
    // after them.
    tcp::acceptor acceptor{io};
    // Empty until stopOnSignals installs the handler.
    std::optional<net::signal_set> stopSignals;
    // Delays io.stop after stop(), so that answers still on their way can be written first.
    net::steady_timer grace{io};
};

namespace {

// One connection: reads a request (bounded in size and time), has it
// answered, writes the answer, and waits for the next one while the client
// keeps the connection open.
class Session : public std::enable_shared_from_this<Session>
{
public:
    // The peer address is read once here. If the remote endpoint is already gone, peer stays empty
    // and log lines show an empty address.
    Session(tcp::socket socket, HttpServer::Impl *server) : stream(std::move(socket)), server(server)
    {
        beast::error_code ec;
        const tcp::endpoint remote = stream.socket().remote_endpoint(ec);
        if (!ec)
            peer = remote.address().to_string();
    }

    void start()
    {
        // Begins on the session's strand, so its read, write and posted reply handlers never run
        // at the same time.
        net::dispatch(stream.get_executor(), beast::bind_front_handler(&Session::read, shared_from_this()));
    }

private:
    void read()
    {
        // A new parser is made for each request, because a Beast request_parser cannot read a
        // second message. Limits must be set before reading starts.
        parser.emplace();
        parser->header_limit(8192);
        // A larger body ends the read with body_limit, which onRead answers with 413. The setting
        // defaults to 8192 bytes.
        parser->body_limit(server->settings.bodyLimit);
        // One deadline for the whole request: a client that trickles its
        // bytes, or an idle keep-alive connection, is let go.
        stream.expires_after(std::chrono::seconds(server->settings.timeoutSeconds));
        // buffer is a member, so bytes already received for a pipelined next request survive into
        // the next read.
        http::async_read(stream, buffer, *parser, beast::bind_front_handler(&Session::onRead, shared_from_this()));
    }

    void onRead(beast::error_code ec, std::size_t)
    {
        // Handling time in send is measured from here. It excludes the time the client took to
        // send its request.
        started = std::chrono::steady_clock::now();
        // Counted as a TooLarge upload for any path, then answered and closed.
        if (ec == http::error::body_limit) {
            server->metrics.countUpload(UploadOutcome::TooLarge);
            netLog(QStringLiteral("refused request from %1: %2 (413)")
                       .arg(QString::fromStdString(peer), QLatin1String(reasonText(UploadOutcome::TooLarge))));
            Reply reply = textReply(413, reasonText(UploadOutcome::TooLarge));
            reply.close = true;
            send(std::move(reply));
            return;
        }
        if (ec == http::error::header_limit) {
            Reply reply = textReply(431, "request header too large");
            reply.close = true;
            send(std::move(reply));
            return;
        }
        // The client left, timed out or the socket was closed. No answer is written, and the
        // session ends once its last handler releases it.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::connection_reset
            || ec == net::error::eof || ec == net::error::operation_aborted) {
            close();
            return;
        }
        // Any other parse error answers 400 and closes, because the position in the stream after a
        // broken message is unknown.
        if (ec) {
            Reply reply = textReply(400, "malformed request");
            reply.close = true;
            send(std::move(reply));
            return;
        }
        // The request stays in the session so the reference passed to handle outlives it.
        // keepAlive and version then decide how send answers.
        request = parser->release();
        keepAlive = request.keep_alive();
        version = request.version();
        // The answer may come from another thread (the writer, a reader);
        // it is written on this connection's own.
        auto self = shared_from_this();
        // respond may run on the network thread or on a reader or writer thread. Posting to the
        // session executor brings send back onto this connection's strand, and the captured self
        // keeps the session alive until then.
        server->handle(request, peer, [self](Reply reply) {
            net::post(self->stream.get_executor(), [self, reply = std::move(reply)]() mutable {
                self->send(std::move(reply));
            });
        });
    }

    void send(Reply reply)
    {
        // Held in a shared_ptr captured by the write handler, because async_write needs the
        // message alive until the write completes.
        auto response = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(reply.status), version);
        response->set(http::field::server, "orvanta-server");
        response->set(http::field::content_type, reply.contentType);
        for (const auto &[name, value] : reply.headers)
            response->set(name, value);
        response->body() = std::move(reply.body);
        // Keep-alive only when the client asked for it and the reply did not demand close.
        // prepare_payload then sets Content-Length from the body.
        response->keep_alive(keepAlive && !reply.close);
        response->prepare_payload();
        // Covers the time from the end of the read to now, including any wait in the writer or the
        // read pool.
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        server->metrics.observeRequest(took.count());
        // Renewed so the write gets its own timeout window, separate from the read.
        stream.expires_after(std::chrono::seconds(server->settings.timeoutSeconds));
        // need_eof is true when the response ends the connection. In that case the session
        // half-closes and drains instead of reading another request.
        const bool closeAfter = response->need_eof();
        http::async_write(stream, *response,
                          [self = shared_from_this(), response, closeAfter](beast::error_code ec, std::size_t) {
                              if (ec)
                                  return self->close();
                              if (closeAfter)
                                  return self->lingerClose();
                              self->read();
                          });
    }

    // After an answer that ends the connection (413, a malformed request),
    // the rest of what the client sends is read away for a moment, so the
    // answer is not lost to a reset.
    void lingerClose()
    {
        beast::error_code ec;
        // Only the sending side is shut, so the client sees end-of-stream after the answer while
        // its remaining bytes are still read.
        stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        // Draining lasts at most two seconds. The deadline fails the pending read with timeout,
        // and drain then calls close.
        stream.expires_after(std::chrono::seconds(2));
        drain();
    }

    void drain()
    {
        // Discards into a fixed 4096-byte buffer until any error, including end-of-stream or the
        // timeout, and then closes.
        stream.async_read_some(net::buffer(discard),
                               [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                   if (ec)
                                       return self->close();
                                   self->drain();
                               });
    }

    void close()
    {
        beast::error_code ec;
        // Errors are ignored here, because the peer may already have disconnected.
        stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream.close();
    }

    beast::tcp_stream stream;
    HttpServer::Impl *server;   // outlives every session: it owns the io_context
    beast::flat_buffer buffer;
    // Optional, so read can emplace a new parser for each request.
    std::optional<http::request_parser<http::string_body>> parser;
    http::request<http::string_body> request;
    bool keepAlive = false;
    // Holds the version of the last parsed request. Before any request is parsed it is 11
    // (HTTP/1.1), for example for a 413 or 400 sent on the first read.
    unsigned version = 11;
    std::string peer;
    std::chrono::steady_clock::time_point started;
    std::array<char, 4096> discard;
};

} // namespace

void HttpServer::Impl::accept()
{
    // Each socket gets a new strand of io. The loop re-arms after every accept, including failed
    // ones, and ends when stop closes the acceptor and the pending accept returns
    // operation_aborted.
    acceptor.async_accept(net::make_strand(io), [self = this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !self->acceptor.is_open())
            return;
        if (!ec)
            std::make_shared<Session>(std::move(socket), self)->start();
        self->accept();
    });
}

// Routes by the path before '?' and passes the raw query on for decodeForm. Each branch ends by
// calling respond here or by handing respond to the read pool, the writer or a helper.
void HttpServer::Impl::handle(const http::request<http::string_body> &request, const std::string &peer,
                              Respond respond)
{
    const std::string_view target(request.target().data(), request.target().size());
    const size_t mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    // For example, "/api/v1/stations/x/readings?limit=5" gives the path
    // "/api/v1/stations/x/readings" and the query "limit=5". Without a '?', substr(0, npos) keeps
    // the whole target and the query is empty.
    const QByteArray query = mark == std::string_view::npos
        ? QByteArray()
        : QByteArray(target.data() + mark + 1, int(target.size() - mark - 1));
    const http::verb method = request.method();
    const bool get = method == http::verb::get;

    // The 405 names, in Allow, the one method that the path accepts.
    auto wrongMethod = [&](const char *allowed) {
        Reply reply = textReply(405, "method not allowed");
        reply.headers.emplace_back("Allow", allowed);
        respond(std::move(reply));
    };

    if (path == "/orvanta/add.php") {
        if (method != http::verb::post)
            return wrongMethod("POST");
        // The add form arrives as a POST body, while the updateweatherstation.php upload below
        // carries its fields in the GET query.
        return upload(false, QByteArray::fromStdString(request.body()), peer, respond);
    }
    if (path == "/weatherstation/updateweatherstation.php") {
        if (!get)
            return wrongMethod("GET");
        return upload(true, query, peer, respond);
    }
    // Answered from settings without touching storage. setSetServerBody may replace the text
    // before run().
    if (path == "/orvanta/setserver.txt") {
        if (!get)
            return wrongMethod("GET");
        Reply reply;
        reply.body = settings.setServerBody.toStdString();
        return respond(std::move(reply));
    }
    if (path == "/healthz") {
        if (!get)
            return wrongMethod("GET");
        // ping runs on a reader thread. A null Storage answers 503, just like a failed ping.
        return readers.post([respond](Storage *storage) {
            respond(storage && storage->ping() ? textReply(200, "ok") : textReply(503, "database unavailable"));
        });
    }
    if (path == "/metrics") {
        if (!get)
            return wrongMethod("GET");
        // Rendered on the network thread, because metrics.text() needs no database.
        Reply reply;
        reply.contentType = "text/plain; version=0.0.4";
        reply.body = metrics.text().toStdString();
        return respond(std::move(reply));
    }
    if (path == "/api/v1/stations") {
        if (!get)
            return wrongMethod("GET");
        return readers.post([this, respond](Storage *storage) {
            // A null Storage or a failed query counts a database error and answers 503.
            const auto list = storage ? storage->stations() : std::nullopt;
            if (!list) {
                metrics.countDatabaseError();
                return respond(textReply(503, "database unavailable"));
            }
            respond(jsonReply(stationsJson(*list)));
        });
    }
    constexpr std::string_view stationsPrefix = "/api/v1/stations/";
    // Matches /api/v1/stations/NAME/readings and /api/v1/stations/NAME/series. The size check
    // demands at least one character of NAME, and a NAME containing '/' falls through to 404. For
    // example, "/api/v1/stations/My%20Station/series" yields the name "My Station".
    for (const std::string_view suffix : {std::string_view("/readings"), std::string_view("/series")}) {
        if (path.size() > stationsPrefix.size() + suffix.size() && path.substr(0, stationsPrefix.size()) == stationsPrefix
            && path.substr(path.size() - suffix.size()) == suffix) {
            const std::string_view encoded =
                path.substr(stationsPrefix.size(), path.size() - stationsPrefix.size() - suffix.size());
            if (encoded.find('/') == std::string_view::npos) {
                if (!get)
                    return wrongMethod("GET");
                const QString name = QString::fromUtf8(
                    QByteArray::fromPercentEncoding(QByteArray(encoded.data(), int(encoded.size()))));
                return suffix == "/series" ? stationSeries(name, query, respond)
                                           : stationReadings(name, query, respond);
            }
        }
    }
    // path.substr(0, 8) equals "/static/" only for paths that start with it. A shorter path
    // compares its whole text and never matches.
    if (path == "/" || path == "/orvanta/orvanta.php" || path == "/orvanta/navod.php" || path.substr(0, 8) == "/static/") {
        if (!get)
            return wrongMethod("GET");
        return pages(path, query, request, respond);
    }
    respond(textReply(404, "not found"));
}

// Both upload formats are parsed on the network thread with one clock reading. Only a parse that
// ends as Stored reaches the writer, whose callback gives the final outcome.
void HttpServer::Impl::upload(bool weatherUnderground, const QByteArray &form, const std::string &peer,
                              Respond respond)
{
    const qint64 now = clock();
    const FormFields fields = decodeForm(form);
    ParsedUpload parsed = weatherUnderground ? parseWeatherUnderground(fields, now)
                                             : parseAddForm(fields, settings.accessCode, now);
    // Captures respond and peer by value, because it may run later on the writer's thread after
    // handle has returned.
    auto answer = [this, weatherUnderground, respond, peer](UploadOutcome outcome, const QString &station) {
        metrics.countUpload(outcome);
        // Every outcome is counted. A non-200 outcome is logged and answered with its reason text,
        // while a 200 answers "success" to the updateweatherstation.php upload and "ok" to the add
        // form.
        const int status = httpStatus(outcome);
        if (status != 200) {
            // The station's name (never its key) and the reason.
            netLog(QStringLiteral("refused upload%1 from %2: %3 (%4)")
                       .arg(station.isEmpty() ? QString() : QStringLiteral(" for station \"%1\"").arg(station),
                            QString::fromStdString(peer), QLatin1String(reasonText(outcome)))
                       .arg(status));
        }
        if (status == 200)
            respond(textReply(200, weatherUnderground ? "success" : "ok"));
        else
            respond(textReply(unsigned(status), reasonText(outcome)));
    };
    // Refused while parsing. The station name, if parsing found one, still goes into the log.
    if (parsed.outcome != UploadOutcome::Stored)
        return answer(parsed.outcome, parsed.record.station);
    // Copied before record is moved into submit, so the callback can still name the station.
    const QString station = parsed.record.station;
    writer.submit(std::move(parsed.record), [answer, station](UploadOutcome outcome) { answer(outcome, station); });
}

void HttpServer::Impl::stationReadings(const QString &name, const QByteArray &query, Respond respond)
{
    const FormFields fields = decodeForm(query);
    bool hasFrom = false;
    bool hasTo = false;
    const QString fromText = QString::fromUtf8(formValue(fields, "from", &hasFrom));
    const QString toText = QString::fromUtf8(formValue(fields, "to", &hasTo));
    // Without a range: the last day.
    const std::optional<qint64> to = hasTo ? parseIsoTime(toText) : std::optional<qint64>(clock());
    std::optional<qint64> from;
    if (hasFrom)
        from = parseIsoTime(fromText);
    else if (to)
        from = *to - 24 * 3600;
    int limit = settings.readingsLimit;
    bool hasLimit = false;
    const QByteArray limitText = formValue(fields, "limit", &hasLimit);
    bool limitOk = true;
    // limit defaults to the configured maximum and may only lower it. With readingsLimit 1000, a
    // limit of 0, 2000 or x is answered with 400.
    if (hasLimit)
        limit = limitText.toInt(&limitOk);
    if (!from || !to || !limitOk || limit < 1 || limit > settings.readingsLimit)
        return respond(textReply(400, "from and to are ISO 8601 times; limit is 1 to "
                                          + std::to_string(settings.readingsLimit)));
    // The window and limit are checked on the network thread, so the reader receives only valid
    // values. When found is false the answer is 404 "no such station".
    readers.post([this, name, from = *from, to = *to, limit, respond](Storage *storage) {
        bool found = false;
        const auto list = storage ? storage->readings(name, from, to, limit, &found) : std::nullopt;
        if (!list) {
            metrics.countDatabaseError();
            return respond(textReply(503, "database unavailable"));
        }
        if (!found)
            return respond(textReply(404, "no such station"));
        Reply reply = jsonReply(readingsJson(*list));
        // A full page: the next one starts after its last reading.
        if (list->size() == limit) {
            // Put together, not with arg(): the encoded times hold "%3A".
            const QByteArray next = "/api/v1/stations/" + QUrl::toPercentEncoding(name)
                + "/readings?from=" + QUrl::toPercentEncoding(isoTime(list->last().time + 1))
                + "&to=" + QUrl::toPercentEncoding(isoTime(to)) + "&limit=" + QByteArray::number(limit);
            reply.headers.emplace_back("Link", "<" + next.toStdString() + ">; rel=\"next\"");
        }
        respond(std::move(reply));
    });
}

// staticUrl keeps a pointer to statics, so a PageFrame is valid only while this Impl lives. It is
// built for each request and captured by value in the reader callbacks.
PageFrame HttpServer::Impl::frame() const
{
    PageFrame page;
    const StaticFiles *files = &statics;
    page.staticUrl = [files](const QString &path) { return files->url(path); };
    page.tilesTemplate = settings.tilesTemplate;
    page.tilesAttribution = settings.tilesAttribution;
    return page;
}

// Handles the redirect from "/", the static library files, the tutorial, and the network and
// station pages. Only the network and station pages go to storage.
void HttpServer::Impl::pages(const std::string_view &path, const QByteArray &query,
                             const http::request<http::string_body> &request, Respond respond)
{
    if (path == "/") {
        Reply reply = textReply(302, "see /orvanta/orvanta.php");
        reply.headers.emplace_back("Location", "/orvanta/orvanta.php");
        return respond(std::move(reply));
    }
    if (path.substr(0, 8) == "/static/") {
        // Everything after "/static/" is the lookup name, so "/static/a/b.js" asks StaticFiles for
        // "a/b.js". An unknown name answers 404.
        const QString name = QString::fromUtf8(QByteArray(path.data() + 8, int(path.size() - 8)));
        const StaticFiles::File *file = statics.find(name);
        if (!file)
            return respond(textReply(404, "not found"));
        Reply reply;
        reply.contentType = file->contentType.toStdString();
        reply.headers.emplace_back("ETag", file->etag.toStdString());
        reply.headers.emplace_back("Last-Modified", file->lastModified.toStdString());
        reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
        // The pages name each file with its version, so a copy may be kept
        // for a week; a plain address is checked again through the ETag.
        reply.headers.emplace_back("Cache-Control", "public, max-age=604800");
        const auto match = request.find(http::field::if_none_match);
        // The If-None-Match value is searched for the ETag as a substring, so a list of several
        // tags matches too. The 304 keeps the validators and cache headers but has no body.
        if (match != request.end() && match->value().find(file->etag.toStdString()) != beast::string_view::npos) {
            reply.status = 304;
            return respond(std::move(reply));
        }
        reply.body = file->body.toStdString();
        return respond(std::move(reply));
    }
    // The query and the clock are read once, so a page and its day boundary share one value of
    // now.
    const FormFields fields = decodeForm(query);
    const qint64 now = clock();
    if (path == "/orvanta/navod.php") {
        bool hasLanguage = false;
        const QByteArray asked = formValue(fields, "lang", &hasLanguage);
        const auto accept = request.find(http::field::accept_language);
        const QByteArray acceptLanguage = accept == request.end()
            ? QByteArray() : QByteArray(accept->value().data(), int(accept->value().size()));
        // An explicit lang wins: "sk" gives Slovak and any other value gives English. Without
        // lang, the Accept-Language header decides, which is why Vary names it.
        const PageLanguage language = hasLanguage ? (asked == "sk" ? PageLanguage::Slovak : PageLanguage::English)
                                                  : pickLanguage(acceptLanguage);
        Reply reply = htmlReply(200, tutorialPage(frame(), language, settings.publicUrl), policy);
        reply.headers.emplace_back("Content-Language", language == PageLanguage::Slovak ? "sk" : "en");
        reply.headers.emplace_back("Vary", "Accept-Language");
        return respond(std::move(reply));
    }
    bool hasStation = false;
    const QString station = QString::fromUtf8(formValue(fields, "station", &hasStation));
    if (!hasStation) {
        const QString sort = QString::fromUtf8(formValue(fields, "sort"));
        // With no station parameter, the whole network is rendered, ordered by whatever sort text
        // was given.
        return readers.post([this, respond, sort, now, page = frame()](Storage *storage) {
            const auto list = storage ? storage->stations() : std::nullopt;
            if (!list) {
                metrics.countDatabaseError();
                return respond(textReply(503, "database unavailable"));
            }
            respond(htmlReply(200, networkPage(page, *list, now, sort), policy));
        });
    }
    // A station page needs two reads: the station's summary, then the extremes from its local day
    // start up to now + 1. Either failure answers 503, and an unknown name answers a 404 HTML
    // page.
    readers.post([this, respond, station, now, page = frame()](Storage *storage) {
        const auto found = storage ? storage->stations(station) : std::nullopt;
        if (!found) {
            metrics.countDatabaseError();
            return respond(textReply(503, "database unavailable"));
        }
        if (found->isEmpty())
            return respond(htmlReply(404, stationMissingPage(page, station), policy));
        const StationSummary &summary = found->first();
        const auto today = storage->extremes(station, localDayStart(now, summary.timezone), now + 1);
        if (!today) {
            metrics.countDatabaseError();
            return respond(textReply(503, "database unavailable"));
        }
        respond(htmlReply(200, stationPage(page, summary, *today, now), policy));
    });
}

// Takes either a named range ending one second after now, or an explicit from/to with a bucket
// count. Anything else, including an unknown range name, leaves bucketSeconds at 0 and is answered
// with 400.
void HttpServer::Impl::stationSeries(const QString &name, const QByteArray &query, Respond respond)
{
    const FormFields fields = decodeForm(query);
    const qint64 now = clock();
    bool hasRange = false;
    const QByteArray rangeName = formValue(fields, "range", &hasRange);
    std::optional<qint64> from;
    std::optional<qint64> to;
    qint64 bucketSeconds = 0;
    if (hasRange) {
        for (const ChartRange &range : chartRanges) {
            if (rangeName == range.name) {
                to = now + 1;
                from = *to - range.seconds;
                bucketSeconds = range.bucketSeconds;
            }
        }
    } else {
        bool hasFrom = false;
        bool hasTo = false;
        const QString fromText = QString::fromUtf8(formValue(fields, "from", &hasFrom));
        const QString toText = QString::fromUtf8(formValue(fields, "to", &hasTo));
        if (hasFrom && hasTo) {
            from = parseIsoTime(fromText);
            to = parseIsoTime(toText);
        }
        bool hasCount = false;
        const QByteArray countText = formValue(fields, "buckets", &hasCount);
        bool countOk = true;
        const int count = hasCount ? countText.toInt(&countOk) : 300;
        if (from && to && *to > *from && countOk && count >= 1 && count <= maxBuckets) {
            // Whole 5-minute steps, enough of them to cover the range in count.
            const qint64 span = *to - *from;
            // The width rounds span/count up, then up again to whole 300-second steps, with 300 as
            // the minimum. For example, a span of 86400 with 300 buckets gives 288, which becomes
            // 300. With 10 buckets it gives 8640, which becomes 8700.
            bucketSeconds = std::max<qint64>(300, ((span + count - 1) / count + 299) / 300 * 300);
            if (span / bucketSeconds >= maxBuckets)
                bucketSeconds = 0;
        }
    }
    if (!from || !to || bucketSeconds <= 0)
        return respond(textReply(400, "give range=24h, 7d, 30d or 1y, or from and to as ISO 8601 times with"
                                      " buckets from 1 to " + std::to_string(maxBuckets)));
    readers.post([this, name, from = *from, to = *to, bucketSeconds, respond](Storage *storage) {
        const auto station = storage ? storage->stations(name) : std::nullopt;
        if (!station) {
            metrics.countDatabaseError();
            return respond(textReply(503, "database unavailable"));
        }
        if (station->isEmpty())
            return respond(textReply(404, "no such station"));
        // Buckets begin at the station's own midnight (and whole hours), so a
        // day's bucket of the year chart is that station's day.
        const qint64 offset = qint64(station->first().timezone.value_or(0)) * 3600;
        // Rounds from down to a multiple of bucketSeconds in station-local time, and the double
        // modulo keeps the remainder non-negative for negative times. With offset 3600, bucket
        // 86400 and from 90000: local time is 93600, the remainder is 7200, and start is 86400 −
        // 3600 = 82800.
        const qint64 start = ((from + offset) - ((from + offset) % bucketSeconds + bucketSeconds) % bucketSeconds) - offset;
        bool found = false;
        const auto list = storage->buckets(name, start, to, bucketSeconds, &found);
        if (!list) {
            metrics.countDatabaseError();
            return respond(textReply(503, "database unavailable"));
        }
        // The JSON spans start to to, so the first bucket may begin before the requested from.
        Reply reply = jsonReply(bucketsJson(*list, start, to, bucketSeconds, station->first().timezone));
        reply.headers.emplace_back("Cache-Control", "no-cache");
        respond(std::move(reply));
    });
}

HttpServer::HttpServer(Settings settings, GroupWriter &writer, ReadPool &readers, Metrics &metrics,
                       std::function<qint64()> clock)
    : d(std::make_unique<Impl>(std::move(settings), writer, readers, metrics, std::move(clock)))
{
}

HttpServer::~HttpServer()
{
    // Stops the io_context before d, with its acceptor, timer and pending handlers, is destroyed.
    d->io.stop();
}

// The steps run in order and stop at the first error. reuse_address lets a restart bind while old
// connections on the port still linger. The accept loop starts only after every step succeeds.
// error must be non-null when a call can fail.
bool HttpServer::listen(const QString &address, quint16 port, QString *error)
{
    beast::error_code ec;
    const net::ip::address ip = net::ip::make_address(address.toStdString(), ec);
    if (ec) {
        *error = QStringLiteral("%1 is not an IP address").arg(address);
        return false;
    }
    const tcp::endpoint endpoint(ip, port);
    d->acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        d->acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        d->acceptor.bind(endpoint, ec);
    if (!ec)
        d->acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(address).arg(port).arg(QString::fromStdString(ec.message()));
        return false;
    }
    d->accept();
    return true;
}

quint16 HttpServer::port() const
{
    beast::error_code ec;
    // After listening on port 0, this is the port the system chose. On error it returns 0 from a
    // default endpoint.
    return d->acceptor.local_endpoint(ec).port();
}

QStringList HttpServer::missingStaticFiles() const
{
    return d->statics.missing();
}

void HttpServer::setSetServerBody(const QByteArray &body)
{
    // Written without synchronisation with the network thread, which is why it belongs before
    // run().
    d->settings.setServerBody = body;
}

void HttpServer::stopOnSignals()
{
    d->stopSignals.emplace(d->io, SIGINT, SIGTERM);
    // The pending wait counts as work, so run() keeps going while it waits. stop() cancels it.
    d->stopSignals->async_wait([this](beast::error_code ec, int) {
        if (!ec)
            stop();
    });
}

void HttpServer::run()
{
    d->io.run();
}

void HttpServer::stop()
{
    // Everything runs on the network thread through post, so the acceptor, signals and timer are
    // touched only there. After stopGraceMs, io stops even if connections are still open.
    net::post(d->io, [impl = d.get()] {
        beast::error_code ec;
        impl->acceptor.close(ec);
        if (impl->stopSignals)
            impl->stopSignals->cancel(ec);
        // Uploads already handed to the writer get their answers first.
        impl->grace.expires_after(std::chrono::milliseconds(impl->settings.stopGraceMs));
        // The error is ignored: even a cancelled wait stops io.
        impl->grace.async_wait([impl](beast::error_code) { impl->io.stop(); });
    });
}
