// The no-printer message box and the save dialog behind it.
#include "reportengine/noprinterprompt.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

QString NoPrinterPrompt::ask(QWidget *parent, const QString &message, const QString &suggestedName)
{
    QMessageBox box(QMessageBox::Warning, u"Imprimir"_s,
                    message + u"\n\nO relatório pode ser salvo em um arquivo PDF."_s, QMessageBox::NoButton, parent);
    QPushButton *save = box.addButton(u"Salvar em PDF..."_s, QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(u"Cancelar"_s, QMessageBox::RejectRole);
    // Saving is never what Enter does: nothing reached a printer, and the person must know.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() != save)
        return {};
    QString path = QFileDialog::getSaveFileName(parent, u"Salvar relatório em PDF"_s,
                                                QDir::home().filePath(suggestedName + u".pdf"_s),
                                                u"Arquivos PDF (*.pdf)"_s);
    if (!path.isEmpty() && !path.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        path += u".pdf"_s;
    return path;
}
