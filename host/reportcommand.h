// "preembarque report": writes the R213 report to a PDF or archive file, or prints it on
// a print queue, without a window, through the module's C interface.
#pragma once

#include <QStringList>

// `args` are the words after "report". Returns 0 when the file is written or the job
// submitted (its notice on stdout), 1 on failure
// (the module's message on stderr); throws UsageError for a bad command line.
int runReport(const QStringList &args);
