// A date edit typed like a mask.
#include "tmaskeddateedit.h"

#include <QEvent>
#include <QKeyEvent>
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

bool TMaskedDateEdit::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

void TMaskedDateEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isDigit() && !(event->modifiers() & Qt::ControlModifier))
        selectSectionForTyping();
    QDateEdit::keyPressEvent(event);
}

void TMaskedDateEdit::selectSectionForTyping()
{
    QLineEdit *edit = lineEdit();
    const QString text = edit->text();
    const QString selected = edit->selectedText();
    // Widths of the sections as the display format writes them ("dd/MM/yyyy": 2, 2, 4).
    QList<int> widths;
    for (qsizetype i = 0; i < displayFormat().size();) {
        qsizetype run = 1;
        while (i + run < displayFormat().size() && displayFormat().at(i + run) == displayFormat().at(i))
            ++run;
        if (displayFormat().at(i).isLetter())
            widths << int(run);
        i += run;
    }
    if (widths.size() != sectionCount())
        return;

    int index = -1;
    if (!selected.isEmpty()) {
        // One whole section selected types natively; a selection over several (Ctrl+A)
        // starts with the section of its first character.
        if (!selected.contains(QLatin1Char('/')) && selected.size() < text.size())
            return;
        if (selected.size() == text.size())
            index = 0;
    }
    const int at = selected.isEmpty() ? edit->cursorPosition() : edit->selectionStart();
    int start = 0;
    for (int i = 0; i < sectionCount() && index < 0; ++i) {
        const int length = int(sectionText(sectionAt(i)).size());
        if (at <= start + length) {
            // A section still being typed takes the digit natively; a full one is replaced,
            // or, with the caret at its end, the next one is (past the separator).
            if (length < widths.at(i) && selected.isEmpty())
                return;
            index = at == start + length && i + 1 < sectionCount() && selected.isEmpty() ? i + 1 : i;
        }
        start += length + 1;
    }
    if (index < 0)
        index = sectionCount() - 1;
    setCurrentSectionIndex(index);
    setSelectedSection(sectionAt(index));
}
