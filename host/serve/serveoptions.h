// The command line of `preembarque serve`, checked before anything listens.
#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

struct ServeOptions
{
    QString server;                 // the plant database, as --server of the other commands
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8080;            // 0: any free port (the program says which)
    QString certificateFile, keyFile;  // PEM; both or neither
    bool insecureHttp = false;
    double idleMinutes = 30;
    double loginDelaySeconds = 1;   // the wait after a first failed login, doubled after each
    int maxSessions = 50;           // workers: logged-in users and logins under way

    bool tls() const { return !certificateFile.isEmpty(); }
    // Whether desks other than this machine can reach the address.
    bool networkReachable() const { return !address.isLoopback(); }

    // Reads `args` (after the command's name); a bad command line throws UsageError, and so
    // does a non-local address without TLS unless --insecure-http is given.
    static ServeOptions parse(const QStringList &args);
};
