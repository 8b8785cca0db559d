// Ordering of field values shared by sort, filter and locate: nulls first, numbers by
// value across integer, floating and exact types, dates by time, texts case-sensitively.
#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

namespace valuecompare {

int compare(const QVariant &a, const QVariant &b);
bool isNumeric(QMetaType type);
// SQL LIKE with % (any run) and _ (one character), case-sensitive.
bool like(QStringView text, QStringView pattern);

} // namespace valuecompare
