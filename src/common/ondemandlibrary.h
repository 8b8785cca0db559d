// A system library the module loads the first time it is needed instead of with the
// module itself. The print system's and the spreadsheet writer's libraries each pull in
// TLS, Kerberos or crypto libraries of their own, which every host start would otherwise
// map and relocate for reports that never print or write a workbook.
#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

class OnDemandLibrary
{
public:
    // `name` and `version` as the dynamic loader finds it: ("cups", 2) is libcups.so.2.
    OnDemandLibrary(const QString &name, int version)
        : m_library(name, version), m_fileName(QStringLiteral("lib%1.so.%2").arg(name).arg(version))
    {
        if (!m_library.load())
            m_error = QStringLiteral("A biblioteca %1 não pôde ser carregada: %2")
                          .arg(m_fileName, m_library.errorString());
    }

    // Points `function` at the library's function `symbol`, or at nothing when the
    // library or the function is missing (error() then says which).
    template <typename Function>
    void bind(Function *&function, const char *symbol)
    {
        function = nullptr;
        if (!m_library.isLoaded())
            return;
        function = reinterpret_cast<Function *>(m_library.resolve(symbol));
        if (!function)
            m_missing.append(QString::fromLatin1(symbol));
    }

    // Why the library cannot be used, empty when every bound function was found.
    QString error() const
    {
        if (!m_error.isEmpty() || m_missing.isEmpty())
            return m_error;
        return QStringLiteral("A biblioteca %1 instalada não tem as funções %2.")
            .arg(m_fileName, m_missing.join(QStringLiteral(", ")));
    }

private:
    // QLibrary leaves the library loaded when destroyed: the functions bound outlive this.
    QLibrary m_library;
    QString m_fileName;
    QString m_error;
    QStringList m_missing;
};
