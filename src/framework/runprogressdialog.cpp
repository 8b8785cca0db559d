// The progress dialog of a window's report run.
#include "framework/runprogressdialog.h"

#include <QApplication>
#include <QLocale>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

namespace {
int g_showAfterMs = RunProgressDialog::ShowAfterMs;

QString pages(int n)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return brazil.toString(n);
}
} // namespace

RunProgressDialog::RunProgressDialog(QWidget *parent) : m_parent(parent) {}

RunProgressDialog::~RunProgressDialog()
{
    discardDialog();
}

void RunProgressDialog::discardDialog()
{
    // A new one for each stage: Qt's dialog keeps a timer that would show a hidden one again.
    delete m_dialog;
}

void RunProgressDialog::setShowAfterForTesting(int ms)
{
    g_showAfterMs = ms < 0 ? ShowAfterMs : ms;
}

bool RunProgressDialog::run(const std::function<void()> &work)
{
    m_cancelled = false;
    m_shown = false;
    m_stageClock.start();
    const ReportProgress::Watch watch([this](ReportProgress::Stage stage, int done, int total) { progress(stage, done, total); },
                                      [this] {
                                          // The button, Esc, closing the dialog or its cancel slot.
                                          if (m_dialog && m_dialog->wasCanceled())
                                              m_cancelled = true;
                                          return m_cancelled;
                                      });
    try {
        work();
    } catch (const ReportProgress::Cancelled &) {
        discardDialog();
        return false;
    } catch (...) {
        discardDialog();
        throw;
    }
    discardDialog();
    // A wait for pages that was given up ends without an error of its own.
    return !m_cancelled;
}

void RunProgressDialog::showDialog()
{
    if (!m_dialog) {
        // Made only when it is to show: Qt's dialog shows itself after a while on its own.
        m_shown = true;
        m_dialog = new QProgressDialog(m_parent);
        m_dialog->setObjectName(u"ProgressoRelatorio"_s);
        m_dialog->setWindowTitle(u"Aguarde"_s);
        m_dialog->setCancelButtonText(u"Cancelar"_s);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(g_showAfterMs);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        m_dialog->setMinimumWidth(360);
    }
    m_dialog->show();
}

void RunProgressDialog::progress(ReportProgress::Stage stage, int done, int total)
{
    if (stage == ReportProgress::LaidOut && total > 0) {
        // The layout is over; what comes next (a print dialog, a file prompt) must not sit
        // under this one, and the writing gets a second of its own before it shows.
        discardDialog();
        m_stageClock.start();
        return;
    }
    if (!m_dialog) {
        if (m_stageClock.elapsed() < g_showAfterMs)
            return;
        showDialog();
    }
    if (stage == ReportProgress::LaidOut) {
        m_dialog->setRange(0, 0);
        m_dialog->setLabelText(u"Gerando o relatório: página %1…"_s.arg(pages(done)));
    } else {
        m_dialog->setRange(0, total);
        m_dialog->setValue(done);
        m_dialog->setLabelText((stage == ReportProgress::Written ? u"Gravando o PDF: página %1 de %2"_s
                                                                  : u"Imprimindo: página %1 de %2"_s)
                                   .arg(pages(done), pages(total)));
    }
    // The dialog is window-modal: the windows under it take no input while the run goes on.
    QApplication::processEvents();
}
