// Atomic replacement through QSaveFile, with every step checked: QSaveFile::commit()
// alone does not report a failed final flush.
#include "reports/exportfile.h"

#include "common/moduleerror.h"

using namespace Qt::StringLiterals;

ExportFile::ExportFile(const QString &path, const QString &kind) : m_file(path), m_kind(kind)
{
    if (!m_file.open(QIODevice::WriteOnly))
        throw ModuleError(u"Não foi possível gravar o arquivo %1 \"%2\": %3"_s.arg(m_kind, m_file.fileName(),
                                                                                  m_file.errorString()));
}

ExportFile::~ExportFile()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

void ExportFile::fail()
{
    const QString reason = m_file.errorString();
    m_file.cancelWriting();
    throw ModuleError(u"Não foi possível gravar o arquivo %1 \"%2\": %3"_s.arg(m_kind, m_file.fileName(), reason));
}

void ExportFile::write(const QByteArray &bytes)
{
    if (m_file.write(bytes) != bytes.size() || m_file.error() != QFileDevice::NoError)
        fail();
}

void ExportFile::commit()
{
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        fail();
    if (!m_file.commit())
        throw ModuleError(u"Não foi possível gravar o arquivo %1 \"%2\": %3"_s.arg(m_kind, m_file.fileName(),
                                                                                  m_file.errorString()));
}

void ExportFile::save(const QString &path, const QString &kind, const QByteArray &bytes)
{
    ExportFile file(path, kind);
    file.write(bytes);
    file.commit();
}
