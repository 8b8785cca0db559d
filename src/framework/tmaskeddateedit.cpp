// A date edit typed like a mask.
#include "tmaskeddateedit.h"

#include <QEvent>
#include <QLineEdit>

TMaskedDateEdit::TMaskedDateEdit(QWidget *parent) : QDateEdit(parent)
{
    lineEdit()->installEventFilter(this);
}

bool TMaskedDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    const bool handled = QDateEdit::eventFilter(watched, event);
    // A click leaves only a caret, and a full section then refuses every digit: select the
    // clicked section once the click is over, unless the user dragged a selection.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease
        && !lineEdit()->hasSelectedText()) {
        setSelectedSection(currentSection());
    }
    return handled;
}
