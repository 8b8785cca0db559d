// The report's data files through CheckedSaveFile, with the file's kind in its messages.
#include "reports/exportfile.h"

#include "common/moduleerror.h"

using namespace Qt::StringLiterals;

ExportFile::ExportFile(const QString &path, const QString &kind)
    : m_file(path, u"Não foi possível gravar o arquivo "_s + kind + u" \"%1\""_s)
{
    m_file.open();
}

ExportFile::~ExportFile() = default;

void ExportFile::write(QByteArrayView bytes)
{
    m_file.write(bytes);
}

void ExportFile::commit()
{
    m_file.commit();
}

void ExportFile::save(const QString &path, const QString &kind, const QByteArray &bytes)
{
    ExportFile file(path, kind);
    file.write(bytes);
    file.commit();
}
