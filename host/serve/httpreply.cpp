// Building answers and reading requests.
#include "httpreply.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <memory>

using namespace Qt::StringLiterals;

namespace HttpReply {

namespace {

// Built once, on first use; every answer carries these headers.
const QList<Header> &commonHeaders()
{
    static const QList<Header> headers = {
        {"Cache-Control", "no-store"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Referrer-Policy", "no-referrer"},
    };
    return headers;
}

// Pages load their script and style from this server only, and no other site frames them.
// Report files go without it, so the browser's own PDF viewer may show them.
void head(QHttpServerResponder &responder, Status status, const QList<Header> &extra, bool page = true)
{
    // Writes the status line, then the common headers, the policy and `extra`; callers then write
    // the type, the length and the body.
    responder.writeStatusLine(status);
    for (const Header &h : commonHeaders())
        responder.writeHeader(h.first, h.second);
    if (page)
        responder.writeHeader("Content-Security-Policy",
                              "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                              "img-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    for (const Header &h : extra)
        responder.writeHeader(h.first, h.second);
}

// Sends a file in large pieces as the connection takes them, instead of Qt's 512 bytes a
// turn of the event loop; it lives as long as the connection.
class FileStream : public QObject
{
public:
    // Parented to the socket, so it is deleted with the connection; it takes the file as its
    // child, so the file goes with the stream.
    FileStream(QFile *file, QTcpSocket *socket) : QObject(socket), m_file(file), m_socket(socket)
    {
        m_file->setParent(this);
        connect(socket, &QTcpSocket::bytesWritten, this, &FileStream::fill);
        // The first fill runs at once, because bytesWritten fires only after something has been
        // written.
        fill();
    }

private:
    // Keeps about one piece queued: for example, with 100 KiB waiting it reads up to 256 KiB more
    // and stops. An empty read, at end of file or on a read error, deletes the stream.
    void fill()
    {
        constexpr qint64 Piece = 256 * 1024;
        while (m_socket->bytesToWrite() < Piece) {
            const QByteArray piece = m_file->read(Piece);
            if (piece.isEmpty()) {
                deleteLater();
                return;
            }
            m_socket->write(piece);
        }
    }

    QFile *m_file;
    QTcpSocket *m_socket;
};

} // namespace

void send(QHttpServerResponder &responder, Status status, const QByteArray &type, const QByteArray &body,
          const QList<Header> &extra)
{
    // An answer to a connection that is gone or closed is dropped without a word.
    if (!responder.socket() || !responder.socket()->isOpen())
        return;
    head(responder, status, extra);
    responder.writeHeader("Content-Type", type);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeBody(body);
}

void html(QHttpServerResponder &responder, Status status, const QString &page, const QList<Header> &extra)
{
    send(responder, status, "text/html; charset=utf-8", page.toUtf8(), extra);
}

void json(QHttpServerResponder &responder, Status status, const QJsonObject &object)
{
    send(responder, status, "application/json; charset=utf-8", QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void error(QHttpServerResponder &responder, Status status, const QString &message)
{
    json(responder, status, {{u"erro"_s, message}});
}

// The body is empty, so Content-Length is 0.
void redirect(QHttpServerResponder &responder, const QByteArray &location, const QList<Header> &extra)
{
    QList<Header> headers = extra;
    headers.append({"Location", location});
    send(responder, Status::SeeOther, "text/plain; charset=utf-8", {}, headers);
}

bool file(QHttpServerResponder &responder, const QString &path, const QByteArray &type,
          const QByteArray &disposition)
{
    // Held by unique_ptr so that an early return frees the file.
    auto file = std::make_unique<QFile>(path);
    QTcpSocket *socket = responder.socket();
    if (!socket || !socket->isOpen() || !file->open(QIODevice::ReadOnly))
        return false;
    // page is false, so no Content-Security-Policy header: the browser's PDF viewer may show the
    // file.
    head(responder, Status::Ok, {{"Content-Type", type}, {"Content-Disposition", disposition}}, false);
    // The length is the file's size when it was opened.
    responder.writeHeader("Content-Length", QByteArray::number(file->size()));
    // An empty body completes the head through the responder; the file's bytes then go straight to
    // the socket through FileStream.
    responder.writeBody(QByteArray());
    // Ownership passes to FileStream, which lives as long as the socket.
    new FileStream(file.release(), socket);
    return true;
}

// Searches every Cookie header and returns the first part whose trimmed name matches exactly, with
// case counting. For example, "a=1; sid=xyz" with name "sid" gives "xyz"; a part with no '=', or
// with '=' first, is skipped.
QByteArray cookie(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers()) {
        if (key.compare("cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &part : value.split(';')) {
            const qsizetype eq = part.indexOf('=');
            if (eq > 0 && part.left(eq).trimmed() == name)
                return part.mid(eq + 1).trimmed();
        }
    }
    return {};
}

// For example, ("sid", "", true) gives "sid=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0;
// Secure".
QByteArray setCookie(const QByteArray &name, const QByteArray &value, bool secure)
{
    QByteArray text = name + '=' + value + "; Path=/; HttpOnly; SameSite=Strict";
    if (value.isEmpty())
        text += "; Max-Age=0";
    if (secure)
        text += "; Secure";
    return text;
}

// If several Content-Type headers are present, the last one wins; parameters such as charset are
// dropped and the type is lowercased before the comparison.
std::optional<QUrlQuery> form(const QHttpServerRequest &request)
{
    QByteArray type;
    for (const auto &[key, value] : request.headers())
        if (key.compare("content-type", Qt::CaseInsensitive) == 0)
            type = value.split(';').first().trimmed().toLower();
    if (type != "application/x-www-form-urlencoded")
        return std::nullopt;
    // '+' is a space in forms; QUrlQuery alone would keep it.
    QByteArray body = request.body();
    // The replacement comes before decoding, so an encoded %2B still decodes to '+'.
    body.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(body));
}

} // namespace HttpReply
