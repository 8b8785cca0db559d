// A column of small page images beside the preview's page: the page shown is selected,
// a click shows another. Only the thumbnails in sight are drawn, each from the page
// model the first time it scrolls into view, so a report of thousands of pages opens as
// fast as with none; pages still being laid out join the column as they come.
#pragma once

#include <QListView>

class TppViewer;
class ThumbnailModel;

class ThumbnailStrip : public QListView
{
    Q_OBJECT

public:
    explicit ThumbnailStrip(TppViewer *viewer, QWidget *parent = nullptr);
    ~ThumbnailStrip() override;

    // Page images drawn so far (tests and benchmarks).
    int renderCount() const;
    // Width of a thumbnail's page image, pixels.
    static constexpr int kImageWidth = 120;

Q_SIGNALS:
    // The user clicked a thumbnail; the viewer shows its page already.
    void pageChosen(int absolutePageNo);

private:
    void followViewer();

    TppViewer *m_viewer;
    ThumbnailModel *m_model;
};
