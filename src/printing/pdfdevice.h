// Writes a page model to a PDF file with the fonts embedded as subsets, so the text
// stays selectable and searchable.
#pragma once

#include "printing/pagemodel.h"

class PdfDevice
{
public:
    // Writes all pages to `path` through a temporary file in the same folder that is
    // renamed when complete. Throws ModuleError with the file error; nothing is left
    // behind on failure.
    static void write(const PageModel &pages, const QString &path);
};
