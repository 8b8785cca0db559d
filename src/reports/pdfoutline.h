// Adds a document outline (bookmarks) to a finished PDF: Qt's PDF writer has no outline
// interface. qpdf reads the file's structure and makes the outline objects, which go into
// an incremental update appended to the file, so a large file is not written twice.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct PdfBookmark
{
    QString title;
    int page = 0;       // 0-based
    double top = 0;     // mm from the top of the page
    QList<PdfBookmark> children;
};

class PdfOutline
{
public:
    // `pdf` with `bookmarks` as its outline, replacing any it had, and set to open with
    // the outline shown; every bookmark is open. A bookmark whose page the file lacks is
    // left out. A file whose last cross-reference is not a classic table is rewritten
    // whole instead. Throws ModuleError when the PDF cannot be read or written.
    static QByteArray add(const QByteArray &pdf, const QList<PdfBookmark> &bookmarks);
};
