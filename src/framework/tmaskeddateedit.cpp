// A date edit typed like a mask.
#include "tmaskeddateedit.h"

#include "framework/messagedialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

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

QString TMaskedDateEdit::missingDateMessage(const QString &typed)
{
    return QStringLiteral("A data %1 não existe.").arg(typed);
}

TMaskedDateEdit::TypedDay TMaskedDateEdit::typedDay(const QString &text) const
{
    // The display format as a pattern with one group per day, month and year (the year
    // may still be partial); formats with month names, two-digit years or times are left
    // to the box itself.
    const QString format = displayFormat();
    QString pattern;
    QList<QChar> order;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if ((c == u'd' || c == u'M') && run <= 2) {
            pattern += run == 1 ? QStringLiteral("(\\d{1,2})") : QStringLiteral("(\\d{2})");
            order << c;
        } else if (c == u'y' && run == 4) {
            pattern += QStringLiteral("(\\d{1,4})");
            order << c;
        } else if (c.isLetter()) {
            return TypedDay::Other;
        } else {
            pattern += QRegularExpression::escape(format.mid(i, run));
        }
        i += run;
    }
    if (order.size() != 3)
        return TypedDay::Other;
    const QRegularExpressionMatch match =
        QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text);
    if (!match.hasMatch())
        return TypedDay::Other;
    int day = 0, month = 0, year = 0;
    bool fullYear = false;
    for (int g = 0; g < 3; ++g) {
        const QString digits = match.captured(g + 1);
        if (order.at(g) == u'd')
            day = digits.toInt();
        else if (order.at(g) == u'M')
            month = digits.toInt();
        else {
            year = digits.toInt();
            fullYear = digits.size() == 4;
        }
    }
    // A day or month out of every range is the box's own to refuse as it is typed.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return TypedDay::Other;
    if (fullYear)
        return QDate::isValid(year, month, day) ? TypedDay::Other : TypedDay::Missing;
    // Before the year is complete: a day no year gives the month is missing already;
    // 29/02 waits for the year.
    if (!QDate::isValid(2000, month, day))
        return TypedDay::Missing;
    return QDate::isValid(2001, month, day) ? TypedDay::Other : TypedDay::Undecided;
}

bool TMaskedDateEdit::isMissingDate(const QString &text) const
{
    return typedDay(text) == TypedDay::Missing;
}

QValidator::State TMaskedDateEdit::validate(QString &input, int &pos) const
{
    // The box's own check would turn the day into the month's last one.
    if (typedDay(input) != TypedDay::Other)
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void TMaskedDateEdit::fixup(QString &input) const
{
    // Nothing to fix in a day its month lacks: the box keeps its previous date instead.
    if (typedDay(input) != TypedDay::Other)
        return;
    QDateEdit::fixup(input);
}

void TMaskedDateEdit::focusOutEvent(QFocusEvent *event)
{
    const QString typed = lineEdit()->text();
    const TypedDay day = typedDay(typed);
    if (day == TypedDay::Other) {
        QDateEdit::focusOutEvent(event);
        return;
    }
    // A popup or a window switch does not leave the box for good: the text stays as typed,
    // where the box would read it now and go back to its previous date.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason
        || !window()->isVisible() || day == TypedDay::Undecided) {
        if (day == TypedDay::Undecided)
            QDateEdit::focusOutEvent(event);
        else
            QCoreApplication::sendEvent(lineEdit(), event);
        return;
    }
    refuseMissingDate(typed);
}

void TMaskedDateEdit::refuseMissingDate(const QString &typed)
{
    // Leaving would put the previous date back without a word: the typed one is refused
    // here, and the day is selected to be typed again.
    MessageDialog::show(this, QMessageBox::Warning, missingDateMessage(typed));
    setFocus(Qt::OtherFocusReason);
    // Coming back shows the box's date again; the typed text stays to be corrected. The
    // box does not hear of it, or the caret's move to the end would have it fix the day.
    if (lineEdit()->text() != typed) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(typed);
    }
    for (int i = 0; i < sectionCount(); ++i) {
        if (sectionAt(i) == QDateTimeEdit::DaySection)
            selectSectionText(i);
    }
}

bool TMaskedDateEdit::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

void TMaskedDateEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Enter would have the box read the text and go back to its previous date.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isMissingDate(lineEdit()->text())) {
        refuseMissingDate(lineEdit()->text());
        event->accept();
        return;
    }
    if (text.size() == 1 && text.at(0).isDigit() && plain)
        selectSectionForTyping();
    // The box would walk to the next section through focusNextPrevChild, which here
    // leaves it: a typed separator selects the next section itself.
    if (text.size() == 1 && plain && !text.at(0).isLetterOrNumber() && !text.at(0).isSpace()
        && displayFormat().contains(text.at(0))) {
        const int at = lineEdit()->hasSelectedText() ? lineEdit()->selectionStart() : lineEdit()->cursorPosition();
        int start = 0;
        for (int i = 0; i < sectionCount(); ++i) {
            const int length = int(sectionText(sectionAt(i)).size());
            if (at <= start + length) {
                // At a section's start, past a separator (the box moves there by itself
                // when a section is full), the separator typed is that one.
                selectSectionText(at == start && i > 0 ? i : qMin(i + 1, sectionCount() - 1));
                break;
            }
            start += length + 1;
        }
        event->accept();
        return;
    }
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
    selectSectionText(index);
}

void TMaskedDateEdit::selectSectionText(int index)
{
    // Selected in the text itself: moving the caret alone to another section would have
    // the box read the text first, and turn a day its month lacks into the month's last.
    int start = 0;
    for (int i = 0; i < index; ++i)
        start += int(sectionText(sectionAt(i)).size()) + 1;
    lineEdit()->setSelection(start, int(sectionText(sectionAt(index)).size()));
}
