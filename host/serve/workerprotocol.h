// What the server and a session worker say to each other over the session's socket (see
// frames.h for the framing); the worker template's control messages are in serveworker.cpp.
//
// Server to worker: first the login, Frames::packFields of the plant server, the user,
// the password, the role password and the service password (both "" when unset); then
// JSON objects, one request at a time:
//   {"tipo":"relatorio","id":N,"empresa":C,"data":"DD/MM/AAAA","destino":D,"pedido":P,
//    "dispositivo":"PDF"|"XLSX"|"JSON","arquivo":PATH}
//   {"tipo":"cancelar","id":N}        also while a report runs
//   {"tipo":"sair"}                   (or the end of the socket)
// Worker to server, JSON objects:
//   {"tipo":"entrada","ok":true,"empresas":[[CODE,TEXT],...],"padrao":I,"destinos":[...]}
//   {"tipo":"entrada","ok":false,"mensagem":TEXT}   and the worker ends
//   {"tipo":"progresso","id":N,"etapa":1|2,"feitas":K,"total":T}
//   {"tipo":"fim","id":N,"ok":true,"vazio":B,"paginas":P}
//   {"tipo":"fim","id":N,"ok":false,"cancelado":B,"mensagem":TEXT}
#pragma once

#include <QLatin1StringView>

namespace WorkerProtocol {

inline constexpr int LoginFieldCount = 5;
// The hidden command that runs the worker template: `preembarque serve-worker`, with its
// control socket on this descriptor.
inline constexpr QLatin1StringView Command{"serve-worker"};
inline constexpr int TemplateControlFd = 3;

} // namespace WorkerProtocol
