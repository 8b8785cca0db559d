// What both archive fuzzers do with the bytes they build: read them as an archive, and
// draw every page of one that reads, small, as the viewer and the printer would.
#pragma once

#include <QByteArray>

void readAndDrawArchive(const QByteArray &bytes);
