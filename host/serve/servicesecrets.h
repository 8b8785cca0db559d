// The module's two configuration passwords for the session workers: read once when the
// server starts and removed from its environment at once (with the user password variable,
// which serve never uses), so no process the server starts inherits them; each worker gets
// them over its socket. Wiped when the server ends.
#pragma once

#include <QByteArray>

class ServiceSecrets
{
public:
    // Takes PREEMBARQUE_ROLE_PASSWORD and PREEMBARQUE_SERVICE_PASSWORD out of the environment.
    ServiceSecrets();
    ~ServiceSecrets();
    ServiceSecrets(const ServiceSecrets &) = delete;
    ServiceSecrets &operator=(const ServiceSecrets &) = delete;

    const QByteArray &rolePassword() const { return m_role; }
    const QByteArray &servicePassword() const { return m_service; }

private:
    QByteArray m_role, m_service;
};
