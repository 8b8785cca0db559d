// Taking the configuration passwords out of the server's environment.
#include "servicesecrets.h"

#include <cstdlib>
#include <cstring>
#include <sodium.h>

namespace {

// The variable's value, wiped in the environment, which then no longer holds it.
QByteArray take(const char *name)
{
    QByteArray value;
    if (char *text = std::getenv(name)) {
        const size_t size = std::strlen(text);
        value.reserve(qsizetype(size) + 1);
        value.append(text, qsizetype(size));
        sodium_memzero(text, size);
    }
    unsetenv(name);
    return value;
}

} // namespace

ServiceSecrets::ServiceSecrets()
    : m_role(take("PREEMBARQUE_ROLE_PASSWORD")), m_service(take("PREEMBARQUE_SERVICE_PASSWORD"))
{
    take("PREEMBARQUE_PASSWORD");
}

ServiceSecrets::~ServiceSecrets()
{
    for (QByteArray *secret : {&m_role, &m_service})
        if (!secret->isEmpty())
            sodium_memzero(secret->data(), size_t(secret->size()));
}
