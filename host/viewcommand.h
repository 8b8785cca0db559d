// The view command: opens a report archive in the preview window.
#pragma once

#include <QStringList>

int runView(const QStringList &args);
