// Keeps the report's paper in Qt's print dialog. The dialog replaces the printer's paper by
// the queue's default paper without showing it (a Letter queue turns the A4 report into
// Letter); while the dialog runs, this preselects the report's paper and orientation in
// its page settings the first time they are shown, and tells afterwards whether the
// person confirmed a paper there.
#pragma once

#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>

class QDialog;

class PaperPreselection : public QObject
{
public:
    // Watches the windows `dialog` opens until this object goes.
    PaperPreselection(QDialog *dialog, const QPageSize &paper, QPageLayout::Orientation orientation);
    ~PaperPreselection() override;

    // True when the person accepted the page settings that apply to the print: the paper
    // and orientation on the printer are then theirs.
    bool paperChosen() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool opensFromDialog(QObject *object) const;
    void preselect(QDialog *settings);

    QPointer<QDialog> m_dialog;
    QPageSize m_paper;
    QPageLayout::Orientation m_orientation;
    QList<QPointer<QDialog>> m_prepared;
    QPointer<QDialog> m_accepted;
};
