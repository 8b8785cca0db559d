// A date edit typed like a mask: whatever way the box is entered, digits overwrite the
// section under the caret and move on to the next one, so "05032024" gives 05/03/2024.
#pragma once

#include <QDateEdit>

class TMaskedDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit TMaskedDateEdit(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
