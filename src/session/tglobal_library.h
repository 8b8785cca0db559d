// The global data module: the main connection every form uses, the thread connection,
// the session set-up after each connect, the company switch and the activity log.
#pragma once

#include "data/connection.h"

#include <QObject>
#include <QString>

class TGlobal_Library : public QObject
{
    Q_OBJECT
public:
    static inline const QString DefaultCompanyParam = QStringLiteral("DEFAULT COMPANY");

    explicit TGlobal_Library(QObject *parent = nullptr);
    ~TGlobal_Library() override;

    // The one connection of all forms; opened by DBSyncXE or on demand.
    Connection DBXConnection;
    // Meant for background threads; the module keeps it closed.
    Connection SQLconectionThreads;

    bool ePDVOFFLine() const { return FePDVOFFLine; }
    void setEPDVOFFLine(bool offline) { FePDVOFFLine = offline; }

    // Makes `codigo_empresa` the session's company on the main connection; the stored
    // "DEFAULT COMPANY" stays, so the next connect sets that one again.
    void SetEmpresa(double codigo_empresa);

    // Appends `msg` to the activity log; `Nome` is an optional file-name prefix.
    void SaveLog(const QString &msg, const QString &Nome = QString());
    // Folder that holds "LogPDV"; empty (the default) means the host executable's folder.
    void setLogBaseDir(const QString &dir) { m_logBaseDir = dir; }

    // Role, national-language settings and company on `connection`, in that order,
    // stopping at the first failure; nothing in offline mode.
    void runSessionSetup(Connection &connection);

    // "DEFAULT COMPANY" as a number: decimal text with the locale's separator; absent,
    // empty or not a number gives 0.
    static double companyFromParam(const QString &text);

    // Connection handlers.
    void FormCreate();
    void DBXConnectionAfterConnect(Connection &connection);
    void SQLconectionThreadsBeforeConnect(Connection &connection);
    void SQLconectionThreadsAfterConnect(Connection &connection);

private:
    bool FePDVOFFLine = false;
    QString m_logBaseDir;
};

// The module-wide instance: created first at start-up, freed last by LibExit.
extern TGlobal_Library *Global_Library;

// The global data module, or ModuleError when the module is not started.
TGlobal_Library &globalLibrary();
