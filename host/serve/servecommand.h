// `preembarque serve`: the report as a page served to the plant's desks.
#pragma once

#include <QStringList>

int runServe(const QStringList &args);
