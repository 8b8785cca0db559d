// Qt's own texts (the print dialog, standard buttons, file dialogs) in the plant's
// language, from the translations Qt ships.
#pragma once

class QtTranslations
{
public:
    // Installs Qt's Brazilian Portuguese translations in the running application, once per
    // application object. Without an application, or without the translation files, Qt's
    // texts stay in English.
    static void ensurePortuguese();
};
