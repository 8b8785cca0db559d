// Free stand-ins for the framework's window fonts.
#include "framework/formfonts.h"

#include <QFont>
#include <QStringList>

using namespace Qt::StringLiterals;

void substituteFormFonts()
{
    // The static local's initializer runs once, thread-safely, so the substitutions are added only
    // on the first call.
    static const bool done = [] {
        QFont::insertSubstitutions(u"MS Sans Serif"_s,
                                   {u"Liberation Sans"_s, u"DejaVu Sans"_s, u"Nimbus Sans"_s});
        return true;
    }();
    Q_UNUSED(done);
}
