// Test fixture: a fresh plant database in a temporary folder and sessions opened on it.
#pragma once

#include "common/moduleerror.h"
#include "plantdb/plantsession.h"

#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

// A random secret for one test run, so no password is written in the tests.
inline QString randomSecret()
{
    QString s;
    for (int i = 0; i < 20; ++i)
        s += QChar(u'A' + QRandomGenerator::global()->bounded(26));
    return s;
}

struct PlantFixture
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("plant.db"));
    QString user = QStringLiteral("tester");
    QString password = randomSecret();
    QString rolePassword = randomSecret();

    void create(const QList<qint64> &companies = {1, 2})
    {
        plantdb::createPlantDatabase(path, user, password, rolePassword, companies,
                                     plantdb::HashCost::TestMinimum);
    }

    // Opens a raw handle and makes it a plant session; the caller closes it.
    sqlite3 *open(const QString &asUser, const QString &withPassword)
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        try {
            plantdb::prepareSession(db, path, asUser, withPassword);
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
        return db;
    }
    sqlite3 *open() { return open(user, password); }
};

// Runs `sql` and returns the first column of the first row as text ("<null>" for NULL);
// a failing statement yields "error: " and SQLite's message.
inline QString scalar(sqlite3 *db, const QString &sql, const QList<QVariant> &binds = {})
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &v = binds.at(i);
        if (v.isNull())
            sqlite3_bind_null(stmt, i + 1);
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(stmt, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        else
            sqlite3_bind_text(stmt, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
    QString out;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        out = sqlite3_column_type(stmt, 0) == SQLITE_NULL
                  ? QStringLiteral("<null>")
                  : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    } else if (rc == SQLITE_DONE) {
        out = QStringLiteral("<no row>");
    } else {
        out = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    return out;
}

// Verifies that a statement runs, printing SQLite's message when it does not.
#define PLANT_EXEC(db, sql)                                                                  \
    do {                                                                                     \
        char *err_ = nullptr;                                                                \
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err_) != SQLITE_OK) {                   \
            const QByteArray msg_ = err_ ? QByteArray(err_) : QByteArray(sqlite3_errmsg(db)); \
            sqlite3_free(err_);                                                              \
            QFAIL(msg_.constData());                                                         \
        }                                                                                    \
    } while (false)
