// Slowing down failed logins.
#include "loginthrottle.h"

#include <QSet>

#include <algorithm>

namespace {

// The cap on one wait is five minutes; a count is forgotten an hour after its latest failure.
constexpr qint64 MaxWaitMs = 5 * 60 * 1000;
constexpr qint64 ForgetMs = 60 * 60 * 1000;

} // namespace

// Rounds up, so a caller never sees 0 before the deadline: 1500 ms left gives 2 seconds.
int LoginThrottle::wait(QHash<QString, Count> &counts, const QString &key)
{
    const auto it = counts.constFind(key);
    if (it == counts.cend())
        return 0;
    const qint64 ms = it->until.remainingTime();
    return ms <= 0 ? 0 : int((ms + 999) / 1000);
}

int LoginThrottle::secondsToWait(const QString &user, const QString &address)
{
    prune();
    // Pruned first, so forgotten counts no longer hold anyone back; user names are uppercased so
    // that different cases share one count.
    return std::max(wait(m_users, user.toUpper()), wait(m_addresses, address));
}

void LoginThrottle::fail(QHash<QString, Count> &counts, const QString &key)
{
    Count &c = counts[key];
    // The failure count stops at 30 and the shift at 20, so the shift cannot overflow. With a base
    // of 1000 ms, the 3rd failure waits 4000 ms, the 9th waits 256000 ms, and the 10th's 512000 ms
    // is cut to 300000.
    c.failures = std::min(c.failures + 1, 30);
    const qint64 ms = std::min(MaxWaitMs, m_baseMs << std::min(c.failures - 1, 20));
    c.until.setRemainingTime(ms);
    // Each failure pushes the forget deadline another hour out.
    c.forget.setRemainingTime(ForgetMs);
}

void LoginThrottle::failed(const QString &user, const QString &address)
{
    fail(m_users, user.toUpper());
    fail(m_addresses, address);
}

// Clears both counts, so a success from one address also frees that user everywhere.
void LoginThrottle::succeeded(const QString &user, const QString &address)
{
    m_users.remove(user.toUpper());
    m_addresses.remove(address);
}

void LoginThrottle::prune()
{
    for (QHash<QString, Count> *counts : {&m_users, &m_addresses})
        counts->removeIf([](const auto &entry) { return entry.value().forget.hasExpired(); });
}
