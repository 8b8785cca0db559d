// Per-connection state of a plant session, shared by its SQL functions.
#pragma once

#include "plantdb/oracleformat.h"

#include <QString>
#include <optional>

namespace plantdb {

struct SessionState
{
    QString user;        // upper-case, as Oracle's USER returns it
    bool roleEnabled = false;
    NlsSettings nls = NlsSettings::oracleDefaults();
    std::optional<qint64> empresa;  // the session's company; unset until set
};

} // namespace plantdb
