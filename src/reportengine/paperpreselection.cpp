// Preselecting the report's paper in the print dialog's page settings. The settings window
// is Qt's own; it is found by the names its form gives the paper list and the orientation
// buttons, and left alone when they are not there.
#include "reportengine/paperpreselection.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QRadioButton>

using namespace Qt::StringLiterals;

PaperPreselection::PaperPreselection(QDialog *dialog, const QPageSize &paper, QPageLayout::Orientation orientation)
    : m_dialog(dialog), m_paper(paper), m_orientation(orientation)
{
    qApp->installEventFilter(this);
}

PaperPreselection::~PaperPreselection()
{
    qApp->removeEventFilter(this);
}

bool PaperPreselection::paperChosen() const
{
    // Qt drops a settings window that was cancelled or belongs to another printer.
    return m_accepted && m_accepted->result() == QDialog::Accepted;
}

bool PaperPreselection::opensFromDialog(QObject *object) const
{
    for (QObject *p = object ? object->parent() : nullptr; p; p = p->parent())
        if (p == m_dialog)
            return true;
    return false;
}

bool PaperPreselection::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && opensFromDialog(watched)) {
        auto *settings = qobject_cast<QDialog *>(watched);
        if (settings && !m_prepared.contains(settings) && settings->findChild<QComboBox *>(u"pageSizeCombo"_s)) {
            m_prepared.append(settings);
            preselect(settings);
            connect(settings, &QDialog::finished, this, [this, settings](int result) {
                if (result == QDialog::Accepted)
                    m_accepted = settings;
                else if (m_accepted == settings)
                    m_accepted = nullptr;
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void PaperPreselection::preselect(QDialog *settings)
{
    auto *papers = settings->findChild<QComboBox *>(u"pageSizeCombo"_s);
    for (int i = 0; i < papers->count(); ++i) {
        const QVariant data = papers->itemData(i);
        if (data.canConvert<QPageSize>() && data.value<QPageSize>().isEquivalentTo(m_paper)) {
            papers->setCurrentIndex(i);
            break;
        }
    }
    const QString wanted = m_orientation == QPageLayout::Landscape ? u"landscape"_s : u"portrait"_s;
    if (auto *button = settings->findChild<QRadioButton *>(wanted); button && !button->isChecked())
        button->click();
}
