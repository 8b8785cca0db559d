// A PDF file as qpdf's input, read through a block buffer with positioned reads: qpdf's own
// file input asks the system for its position on every read and seek, hundreds of
// thousands of calls for a report of some thousand pages.
#pragma once

#include <qpdf/InputSource.hh>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

class PdfFileInput : public InputSource
{
public:
    // Opens `path`; throws ModuleError with the file's error when it cannot be read.
    explicit PdfFileInput(const QString &path);

    qpdf_offset_t findAndSkipNextEOL() override;
    std::string const &getName() const override { return m_name; }
    qpdf_offset_t tell() override { return m_pos; }
    void seek(qpdf_offset_t offset, int whence) override;
    void rewind() override { m_pos = 0; }
    size_t read(char *buffer, size_t length) override;
    void unreadCh(char) override;

private:
    // The block holding byte `offset`, read when it is not the current one; false at the end.
    bool load(qpdf_offset_t offset);

    QFile m_file;
    std::string m_name;
    qpdf_offset_t m_size = 0;
    qpdf_offset_t m_pos = 0;
    QByteArray m_block;
    qpdf_offset_t m_blockStart = -1;
};
