// What the person sees instead of the print dialog when the print system offers no
// printer: the reason, and saving a PDF file as an explicit choice (Enter cancels).
#pragma once

#include <QString>

class QWidget;

class NoPrinterPrompt
{
public:
    // Shows `message` with "Salvar em PDF..." and "Cancelar"; on save, asks where. Returns
    // the chosen file (ending in .pdf), empty when the person cancelled.
    static QString ask(QWidget *parent, const QString &message, const QString &suggestedName);
};
