// The "Screen" device: the viewer attached to the run shows the pages while they are laid
// out; without one, the host's print command shows them in a preview window.
#pragma once

#include "reportengine/reportdevice.h"

#include <functional>

class ScreenDevice : public ReportDevice
{
public:
    void deliver(const PageModelPtr &pages, Context &context) override;
    bool followsLayout(const Context &context) const override;
    void follow(ProgressiveLayout &layout, Context &context) override;

    // Shows pages when "Screen" has no viewer; tests replace it so nothing blocks.
    using PreviewHook = std::function<void(const Report &report, PageModelPtr pages)>;
    static void setPreviewHook(PreviewHook hook);
};
