// A logged-in user's reports: asked for with the page's selection, followed, cancelled,
// opened in the browser or downloaded.
#include "reportserver.h"

#include "httpreply.h"
#include "reportrequest.h"
#include "usersession.h"

#include <QDate>
#include <QHttpServerRequest>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using Status = QHttpServerResponder::StatusCode;

namespace {

// Gives the Portuguese word sent under "estado" in the status reply for each of the five job
// states; the empty string after the switch is reached only by a value outside them.
QString stateName(ReportJob::State state)
{
    switch (state) {
    case ReportJob::State::Queued:
        return u"fila"_s;
    case ReportJob::State::Running:
        return u"gerando"_s;
    case ReportJob::State::Done:
        return u"pronto"_s;
    case ReportJob::State::Failed:
        return u"erro"_s;
    case ReportJob::State::Cancelled:
        return u"cancelado"_s;
    }
    return {};
}

// "R213_2024-03-12_empresa-1_destino-1[_pedido-128].pdf": plain letters, safe in a header.
QByteArray fileName(const ReportRequest &r)
{
    // The date passed fromForm as DD/MM/AAAA and is rewritten here as yyyy-MM-dd, so "12/03/2024"
    // becomes "2024-03-12". The casts to qlonglong make company, destination and order print as
    // whole digits.
    const QDate date = QDate::fromString(r.date, u"dd/MM/yyyy"_s);
    QString name = u"R213_%1_empresa-%2_destino-%3"_s.arg(date.toString(u"yyyy-MM-dd"_s))
                       .arg(qlonglong(r.company))
                       .arg(qlonglong(r.destination));
    // An order of 0 means every order, so the "_pedido-N" part appears only when one order was
    // chosen.
    if (r.order != 0)
        name += u"_pedido-%1"_s.arg(qlonglong(r.order));
    // The name holds only ASCII letters, digits, dashes, underscores and a dot, so the Latin-1
    // conversion loses nothing.
    return (name + u"."_s + r.extension()).toLatin1();
}

} // namespace

// Checks run in a fixed order: the session (401), then the form and its anti-forgery token, then
// the fields (400 with fromForm's message), then the session's own limit on running reports (429).
void ReportServer::submit(const QHttpServerRequest &request, QHttpServerResponder &responder)
{
    UserSession *session = requireSession(request, responder);
    if (!session)
        return;
    const std::optional<QUrlQuery> form = checkedForm(request, responder, *session);
    if (!form)
        return;
    QString problem;
    const std::optional<ReportRequest> report = ReportRequest::fromForm(*form, &problem);
    if (!report) {
        HttpReply::error(responder, Status::BadRequest, problem);
        return;
    }
    const int id = session->submit(*report);
    if (id < 0) {
        HttpReply::error(responder, Status::TooManyRequests,
                         u"Esta sessão já tem relatórios em andamento. Aguarde que terminem."_s);
        return;
    }
    // Answers 202 with the job's number, which the page then uses in /relatorio/<number> to
    // follow, cancel, open or download it.
    HttpReply::json(responder, Status::Accepted, {{u"tarefa"_s, id}});
}

// `action` is empty (status), "ver", "baixar" or "cancelar", and `id` has at most nine digits, as
// the pattern in handleRequest allows.
void ReportServer::jobRoute(const QHttpServerRequest &request, QHttpServerResponder &responder, int id,
                            const QString &action)
{
    UserSession *session = requireSession(request, responder);
    if (!session)
        return;
    // Cancelling is the only action here that changes anything, so only it (a POST) must carry the
    // session's form token; the status and file GETs carry none.
    if (action == u"cancelar"_s && !checkedForm(request, responder, *session))
        return;
    // The job is looked up within this session only, so a number that belongs to another session
    // gets a 404.
    const ReportJob *job = session->job(id);
    if (!job) {
        HttpReply::error(responder, Status::NotFound, u"Relatório não encontrado nesta sessão."_s);
        return;
    }
    if (action.isEmpty()) {
        QJsonObject status{{u"estado"_s, stateName(job->state)}, {u"paginas"_s, job->laidOut},
                           {u"gravadas"_s, job->written}, {u"total"_s, job->total}, {u"vazio"_s, job->empty},
                           {u"formato"_s, job->request.extension()}};
        if (!job->message.isEmpty())
            status.insert(u"mensagem"_s, job->message);
        HttpReply::json(responder, Status::Ok, status);
        return;
    }
    if (action == u"cancelar"_s) {
        // cancel returns false once the job has already ended, which is answered with a 409.
        if (session->cancel(id))
            HttpReply::json(responder, Status::Ok, {{u"estado"_s, u"cancelando"_s}});
        else
            HttpReply::error(responder, Status::Conflict, u"O relatório já terminou."_s);
        return;
    }
    if (job->state != ReportJob::State::Done) {
        HttpReply::error(responder, Status::Conflict, u"O relatório não está pronto."_s);
        return;
    }
    // "ver" sends the file inline so the browser opens it, and "baixar" sends it as an attachment;
    // both use the same generated file name.
    const QByteArray disposition = (action == u"ver"_s ? "inline" : "attachment") + QByteArray("; filename=\"")
                                   + fileName(job->request) + '"';
    // file returns false when the report's file can no longer be sent, which is answered with a
    // 410 asking for a new report.
    if (!HttpReply::file(responder, job->file, job->request.mediaType(), disposition))
        HttpReply::error(responder, Status::Gone, u"O arquivo do relatório não existe mais; gere-o de novo."_s);
}
