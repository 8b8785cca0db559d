// The two small session queries: the session's current company and the server clock.
#pragma once

#include <QDateTime>

class Connection;

// The session's current company as the database holds it; 0 when it yields null.
qint32 defaultCompany(Connection &connection);
// The database server's current date and time (not the workstation's).
QDateTime serverClock(Connection &connection);

// The same on the global data module's main connection.
qint32 defaultCompany();
QDateTime serverClock();
