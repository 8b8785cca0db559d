// The host program's secrets, kept apart from the environment and wiped after use.
#include "hostsecrets.h"

#include <QHash>

#include <sodium.h>

namespace {

QHash<QByteArray, QByteArray> &taken()
{
    // A single map for the whole process, keyed by variable name and created on first use.
    static QHash<QByteArray, QByteArray> values;
    return values;
}

void wipeValue(QByteArray &value)
{
    if (!value.isEmpty())
        sodium_memzero(value.data(), size_t(value.size()));
    value.clear();
}

} // namespace

namespace HostSecrets {

void takeFromEnvironment(const QList<const char *> &variables)
{
    for (const char *variable : variables) {
        if (!qEnvironmentVariableIsSet(variable))
            continue;
        QByteArray &kept = taken()[QByteArray(variable)];
        // Taking the same variable again wipes the earlier copy before it is overwritten.
        wipeValue(kept);
        kept = qgetenv(variable);
        // The variable is unset only after it is copied, so child processes started later do not
        // inherit it.
        qunsetenv(variable);
    }
}

QString value(const char *variable)
{
    const auto found = taken().constFind(QByteArray(variable));
    // An absent key gives a null text, which callers use to tell "never set" apart from "set but
    // empty".
    return found == taken().cend() ? QString() : QString::fromLocal8Bit(*found);
}

void wipe()
{
    // Every value is wiped and the map is then cleared, so value() returns null for every variable
    // afterwards.
    for (QByteArray &value : taken())
        wipeValue(value);
    taken().clear();
}

} // namespace HostSecrets
