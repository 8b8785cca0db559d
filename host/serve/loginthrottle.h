// Failed logins slow the next ones down, per user and per address: after the n-th failure
// in a row, attempts wait `base` × 2^(n−1) seconds (at most five minutes); a success clears
// the user's and the address's count, and a count left alone for an hour goes.
#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QString>

class LoginThrottle
{
public:
    explicit LoginThrottle(double baseSeconds) : m_baseMs(qint64(baseSeconds * 1000)) {}

    // Seconds until `user` from `address` may try again (0: now); the longer of the two.
    int secondsToWait(const QString &user, const QString &address);
    // Whether a login of `user` is under way; one at a time per user.
    bool isPending(const QString &user) const { return m_pending.contains(user.toUpper()); }
    void begin(const QString &user) { m_pending.insert(user.toUpper()); }
    void failed(const QString &user, const QString &address);
    void succeeded(const QString &user, const QString &address);
    void ended(const QString &user) { m_pending.remove(user.toUpper()); }

private:
    struct Count
    {
        int failures = 0;
        QDeadlineTimer until;  // attempts wait until then
        QDeadlineTimer forget;  // the count goes then
    };
    void fail(QHash<QString, Count> &counts, const QString &key);
    int wait(QHash<QString, Count> &counts, const QString &key);
    void prune();

    qint64 m_baseMs;
    QHash<QString, Count> m_users, m_addresses;
    QSet<QString> m_pending;
};
