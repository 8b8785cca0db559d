// The module's failure types: an error that carries the message of its origin,
// and the silent abort that error displays swallow; and the one way from a caught
// exception to the message a person reads.
#pragma once

#include <QString>
#include <exception>
#include <utility>

class ModuleError : public std::exception
{
public:
    explicit ModuleError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Cancellation after the user has already been told; never shown.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "silent abort"; }
};

// The message `error` carries: a ModuleError's own, another standard exception's text in
// the locale's encoding, else a fixed text. A SilentAbort is each edge's to treat first.
inline QString errorMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ModuleError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}
