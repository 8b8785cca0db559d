// The show routine of the report form: server-clock check, then a modal or a
// non-modal show. The clock warning goes through MessageDialog.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;

struct ExibirHooks
{
    // The database server's clock (the server-clock query on the main connection).
    std::function<QDateTime()> serverClock;
    // The workstation's clock.
    std::function<QDateTime()> localClock;

    // The hooks in force; tests replace them.
    static ExibirHooks &current();
};

// Warning shown instead of a modal form when the clocks disagree.
inline const QString ClockMismatchWarning =
    QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// True when `server` and `local` lie at most 0.125 day (3 hours) apart.
bool clocksAgree(const QDateTime &server, const QDateTime &local);

// Reads the server clock on the main connection (both modes). Non-modal: shows `form`
// and returns. Modal: shows the clock warning or the form modally, then frees `form`.
// When the clock cannot be read, `form` is freed and the error propagates.
void Exibir(QWidget *form, bool aModal);

// Shows `form` modally and returns once it is hidden or destroyed.
void showModal(QWidget *form);
