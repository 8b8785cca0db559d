// Starting and talking to a session worker.
#include "workerclient.h"

#include "workerprotocol.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTimer>

#include <sodium.h>

using namespace Qt::StringLiterals;

WorkerClient::WorkerClient(QObject *parent) : QObject(parent)
{
    // Its messages on standard output; its warnings go where the server's go.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &WorkerClient::readMessages);
    const auto finished = [this] {
        if (m_endedSent)
            return;
        m_endedSent = true;
        Q_EMIT ended();
    };
    connect(&m_process, &QProcess::finished, this, finished);
    connect(&m_process, &QProcess::errorOccurred, this, [this, finished](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finished();
    });
}

WorkerClient::~WorkerClient()
{
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

void WorkerClient::start(QByteArray &login)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // No display: nothing would start a session bus helper for a worker.
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    m_process.setProcessEnvironment(env);
    m_process.start(QCoreApplication::applicationFilePath(), {QString(WorkerProtocol::Command)});
    QByteArray framed = Frames::encode(login);
    m_process.write(framed);
    for (QByteArray *secret : {&framed, &login}) {
        sodium_memzero(secret->data(), size_t(secret->size()));
        secret->clear();
    }
}

void WorkerClient::send(const QJsonObject &message)
{
    if (m_process.state() == QProcess::Running)
        m_process.write(Frames::encode(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void WorkerClient::stopAndDelete()
{
    setParent(nullptr);
    disconnect(this, &WorkerClient::message, nullptr, nullptr);
    disconnect(this, &WorkerClient::ended, nullptr, nullptr);
    if (m_process.state() == QProcess::NotRunning) {
        deleteLater();
        return;
    }
    connect(this, &WorkerClient::ended, this, &QObject::deleteLater);
    // A report under way stops at its next page once the pipe closes (LibExit follows).
    send({{u"tipo"_s, u"sair"_s}});
    m_process.closeWriteChannel();
    QTimer::singleShot(10000, this, [this] {
        if (m_process.state() != QProcess::NotRunning)
            m_process.kill();
    });
}

void WorkerClient::readMessages()
{
    m_reader.append(m_process.readAllStandardOutput());
    while (const std::optional<QByteArray> frame = m_reader.next()) {
        const QJsonObject object = QJsonDocument::fromJson(*frame).object();
        if (!object.isEmpty())
            Q_EMIT message(object);
    }
    if (m_reader.failed())
        m_process.kill();
}
