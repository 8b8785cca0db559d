// Test fixture: a plant database in a temporary folder, connections to it, and a helper
// that runs statements and shows the engine's message when one fails.
#pragma once

#include "common/moduleerror.h"
#include "data/connection.h"
#include "data/decimal.h"
#include "data/query.h"
#include "plantdb/plantsession.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A random test password, handed over through the variable a host would use.
inline QString testPassword()
{
    static const QString secret = [] {
        QString s;
        for (int i = 0; i < 16; ++i)
            s += QChar(u'a' + QRandomGenerator::global()->bounded(26));
        qputenv("PREEMBARQUE_PASSWORD", s.toUtf8());
        qputenv("PREEMBARQUE_ROLE_PASSWORD", s.toUpper().toUtf8());
        return s;
    }();
    return QString::fromUtf8(qgetenv("PREEMBARQUE_PASSWORD"));
}

struct DataFixture
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("plant.db"));
    QString user = QStringLiteral("tester");

    DataFixture()
    {
        const QString password = testPassword();
        plantdb::createPlantDatabase(path, user, password,
                                     QString::fromUtf8(qgetenv("PREEMBARQUE_ROLE_PASSWORD")), {1},
                                     plantdb::HashCost::TestMinimum);
    }

    std::unique_ptr<Connection> connection() const
    {
        auto c = std::make_unique<Connection>();
        c->setDatabase(QStringLiteral("sqlite:") + path);
        c->setUserName(user);
        c->setPassword(testPassword());
        return c;
    }
};

// Runs `sql` and fails the test with the engine's message when it throws.
#define EXEC_OK(conn, sql)                                                            \
    do {                                                                              \
        try {                                                                         \
            Query q_(conn);                                                           \
            q_.setSql(sql);                                                           \
            q_.execSql();                                                             \
        } catch (const ModuleError &e_) {                                             \
            QFAIL(qPrintable(QStringLiteral("statement failed: ") + e_.message()));   \
        }                                                                             \
    } while (false)
