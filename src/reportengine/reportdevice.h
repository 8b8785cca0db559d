// Where a report's pages go: the screen, the printer, a PDF file or an archive file, each
// one implementation of this interface, named by the device type a report is given.
#pragma once

#include "reportengine/pagemodel.h"

#include <QString>

class ProgressiveLayout;
class QWidget;
class Report;
class TppViewer;
struct PrintOutcome;

class ReportDevice
{
public:
    enum class Kind { Screen, Printer, Pdf, Archive };
    // The device named `name` in any letter case: "Screen", "Printer", "PDF" or "Archive".
    // Another name is a ModuleError.
    static Kind kindOf(const QString &name);
    // The device's name as spelt above.
    static QString nameOf(Kind kind);

    // What a device is handed with the pages.
    struct Context
    {
        const Report &report;            // its title, output settings and print request
        TppViewer *viewer = nullptr;     // the viewer attached to the run, if any
        QWidget *dialogParent = nullptr; // of the print dialog and its messages
        // The host's print command: the screen without a viewer opens a preview window.
        bool preview = false;
        PrintOutcome &outcome;           // what the printer did
    };

    ReportDevice() = default;
    virtual ~ReportDevice();
    ReportDevice(const ReportDevice &) = delete;
    ReportDevice &operator=(const ReportDevice &) = delete;

    // Shows, prints or writes the complete `pages`; errors of the file or the print system
    // propagate as ModuleError.
    virtual void deliver(const PageModelPtr &pages, Context &context) = 0;
    // Whether the device rather shows the pages while they are laid out, through follow().
    virtual bool followsLayout(const Context &context) const;
    // Shows the pages of `layout`, not started yet, as they are laid out.
    virtual void follow(ProgressiveLayout &layout, Context &context);
};
