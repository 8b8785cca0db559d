// A CUPS print server of the test's own: cupsd with private configuration, spool, state
// and log folders, listening on a loopback port only, with cups-pdf queues that turn each
// job into a PDF file in the submitting user's ~/PDF.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PrivateCupsServer
{
public:
    PrivateCupsServer();
    ~PrivateCupsServer();

    // Why the server cannot run on this machine, empty when it can (tools, root).
    static QString missingPrerequisite();

    // Starts cupsd and waits until it answers; false with why() when it did not.
    bool start();
    // Ends cupsd and waits for it; a later start() runs it again with the same queues.
    void stop();
    bool running() const { return m_cupsd.state() != QProcess::NotRunning; }
    QString why() const { return m_why; }

    // "127.0.0.1:PORT", for CUPS_SERVER and the client programs' -h.
    QString address() const { return m_address; }

    // Runs a CUPS client program (lpadmin, cupsreject, cupsdisable, cancel...) against
    // this server; false with why() when it fails.
    bool client(const QString &program, const QStringList &arguments);
    // A cups-pdf queue whose default paper is `paper` ("A4", "Letter"). Text keeps its
    // fonts through the filters (the default Ghostscript renderer turns them into glyph
    // pictures that no PDF reader can read back).
    bool addQueue(const QString &name, const QString &paper);

    // Waits until job `id` has completed and returns the PDF cups-pdf wrote for it, empty
    // (with why()) when it failed or did not complete within `timeoutMs`.
    QString waitForOutput(int id, int timeoutMs = 60000);
    // The state of job `id` as CUPS numbers it (3 pending ... 9 completed), 0 when unknown.
    int jobState(int id);
    // The highest job number the server knows, 0 when it knows none.
    int lastJob();

    // The folder cups-pdf writes the current user's jobs to.
    static QString outputFolder();

private:
    QString serverLog() const;

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_address;
    QString m_why;
};
