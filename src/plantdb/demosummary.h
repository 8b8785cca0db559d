// A summary of a plant database that tells a user what to pick in the report form.
#pragma once

#include <QString>

namespace plantdb {

class DemoSummary
{
public:
    // Companies (and whether `user` may see them), destinations and invoicing dates that
    // have orders, the heaviest shipping day, and how to log in. Throws ModuleError.
    static QString describe(const QString &path, const QString &user);
};

} // namespace plantdb
