// The module's failure types: an error that carries the message of its origin,
// and the silent abort that error displays swallow.
#pragma once

#include <QString>
#include <exception>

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
