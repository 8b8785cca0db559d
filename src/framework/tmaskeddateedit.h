// A date edit typed like a mask: one tab stop, and whatever way the box is entered or
// the caret placed (click, Home, End, Ctrl+A, Tab, Enter), digits overwrite the section
// under the caret and move on to the next one, so "05032024" gives 05/03/2024.
#pragma once

#include <QDateEdit>

class TMaskedDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit TMaskedDateEdit(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab leaves the box instead of walking its day, month and year.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Selects the section under the caret (or the selection's start) unless one section
    // is already selected, so a typed digit replaces it instead of being refused.
    void selectSectionForTyping();
};
