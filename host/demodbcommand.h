// The demo-db command: writes a new plant database with demo data and prints its summary.
#pragma once

#include <QStringList>

int runDemoDb(const QStringList &args);
