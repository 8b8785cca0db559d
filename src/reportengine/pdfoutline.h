// Adds a document outline (bookmarks) to a finished PDF: Qt's PDF writer has no outline
// interface. qpdf reads the file's structure and makes the outline objects, which go into
// an incremental update appended to the file, so a large file is not written twice.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

struct PdfBookmark
{
    QString title;
    int page = 0;       // 0-based
    double top = 0;     // mm from the top of the page
    QList<PdfBookmark> children;
};

// Titles the PDF's bookmarks take instead of those of the page model's outline nodes.
struct PdfOutlineTitles
{
    QString root;                    // the root's; empty: the report node's own title
    QHash<QString, QString> groups;  // a group's, by its node's title; absent: that title
};

class PdfOutline
{
public:
    // What gives the PDF file at `path` `bookmarks` as its outline: bytes to append to the
    // file (an incremental update), or, with `whole`, the whole new file for one whose last
    // cross-reference is not a classic table. Nothing for no bookmarks. Throws as add().
    struct Update
    {
        QByteArray bytes;
        bool whole = false;
    };
    static Update update(const QString &path, const QList<PdfBookmark> &bookmarks);

    // The PDF file at `path` with `bookmarks` as its outline, replacing any it had, and set
    // to open with the outline shown; every bookmark is open, and one whose page the file
    // lacks is left out. The result is handed to `write` a piece at a time, so a large file
    // is never held in memory: the file's own bytes, then an incremental update (a file
    // whose last cross-reference is not a classic table is rewritten whole instead). No
    // bookmarks give the file as it is. Throws ModuleError when the file cannot be read or
    // the outline not made, and lets `write`'s exceptions through.
    static void add(const QString &path, const QList<PdfBookmark> &bookmarks,
                    const std::function<void(QByteArrayView)> &write);
};
