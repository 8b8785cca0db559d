// The system's reason for a failed file operation in words a clerk understands, with the
// system's code in parentheses for whoever helps them.
#pragma once

#include <QString>

#include <cerrno>
#include <cstring>

// "não há espaço livre no disco (ENOSPC)": a sentence without a capital or a final stop,
// as it follows a colon in the module's messages. A code without a sentence of its own
// keeps the C library's words.
inline QString systemErrorText(int error)
{
    struct Known
    {
        int code;
        const char *name;
        const char16_t *text;
    };
    static constexpr Known known[] = {
        {ENOSPC, "ENOSPC", u"não há espaço livre no disco"},
        {EDQUOT, "EDQUOT", u"a cota de espaço em disco do usuário acabou"},
        {EFBIG, "EFBIG", u"o arquivo ficou grande demais para o disco"},
        {EACCES, "EACCES", u"sem permissão para usar o arquivo ou a pasta"},
        {EPERM, "EPERM", u"a operação não é permitida neste arquivo"},
        {EROFS, "EROFS", u"o disco só permite leitura"},
        {ENOENT, "ENOENT", u"o arquivo ou a pasta não existe"},
        {ENOTDIR, "ENOTDIR", u"uma parte do caminho não é uma pasta"},
        {EISDIR, "EISDIR", u"é uma pasta, não um arquivo"},
        {EIO, "EIO", u"erro de leitura ou gravação no disco"},
        {ENAMETOOLONG, "ENAMETOOLONG", u"o nome do arquivo é longo demais"},
        {ELOOP, "ELOOP", u"o caminho tem atalhos (links) demais"},
        {EMFILE, "EMFILE", u"o programa tem arquivos abertos demais"},
        {ENFILE, "ENFILE", u"o sistema tem arquivos abertos demais"},
        {ETXTBSY, "ETXTBSY", u"o arquivo está em uso por um programa"},
        {EBUSY, "EBUSY", u"o arquivo ou o dispositivo está ocupado"},
        {ENXIO, "ENXIO", u"o dispositivo não existe ou não está pronto"},
        {EPIPE, "EPIPE", u"o programa que recebia o arquivo parou de lê-lo"},
        {ENOMEM, "ENOMEM", u"falta memória"},
    };
    for (const Known &k : known)
        if (k.code == error)
            return QStringLiteral("%1 (%2)").arg(QString::fromUtf16(k.text), QLatin1StringView(k.name));
    const char *name = strerrorname_np(error);
    return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(std::strerror(error)),
                                         name ? QString::fromLatin1(name) : QString::number(error));
}
