// A date edit typed like a mask: one tab stop, and whatever way the box is entered or
// the caret placed (click, Home, End, Ctrl+A, Tab, Enter), digits overwrite the section
// under the caret and move on to the next one, so "05032024" gives 05/03/2024.
//
// A typed day the month does not have (31/02/2024, 29/02/2023) stays as typed instead of
// becoming the month's last day; the box keeps its previous date meanwhile, and leaving
// it with such a text shows the box's message and brings the focus back to the day.
#pragma once

#include <QDateEdit>

class TMaskedDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit TMaskedDateEdit(QWidget *parent = nullptr);

    // The message for a typed date that does not exist, such as "31/02/2024".
    static QString missingDateMessage(const QString &typed);
    // Whether `text`, every section typed in full, names a day its month does not have.
    bool isMissingDate(const QString &text) const;

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab leaves the box instead of walking its day, month and year.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    enum class TypedDay { Other, Missing, Undecided };
    // Missing: a day the typed month does not have (in the typed year, or in any year
    // while the year is partial); Undecided: 29/02 before the year is complete.
    TypedDay typedDay(const QString &text) const;
    // Shows the box's message for `typed` and brings the focus back with `typed` shown
    // and its day selected.
    void refuseMissingDate(const QString &typed);

    // Selects the section under the caret (or the selection's start) unless one section
    // is already selected, so a typed digit replaces it instead of being refused.
    void selectSectionForTyping();
    // Selects the text of section `index` (0-based, left to right).
    void selectSectionText(int index);
};
