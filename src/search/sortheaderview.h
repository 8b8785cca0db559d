// A grid header that sorts by several columns: a click sorts by that column alone (a
// second click reverses it), Shift+click adds the column to the sort or reverses it
// there, Ctrl+click takes it out of the sort. Each sorted column shows its direction and,
// when several sort, its place in the order. Optionally each section carries a filter
// button at its right edge.
#pragma once

#include <QHeaderView>
#include <QList>
#include <QSet>

class SortHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    struct SortColumn
    {
        int section;
        Qt::SortOrder order;
        friend bool operator==(const SortColumn &, const SortColumn &) = default;
    };

    explicit SortHeaderView(QWidget *parent = nullptr);

    // The sort columns, first sort column first.
    const QList<SortColumn> &sortColumns() const { return m_sort; }
    // Replaces the sort columns; emits sortingChanged() when they differ.
    void setSortColumns(const QList<SortColumn> &columns);

    // What a click on `section` does with `modifiers`, as the mouse does it.
    void clickSection(int section, Qt::KeyboardModifiers modifiers);

    void setFilterButtonsShown(bool shown);
    bool filterButtonsShown() const { return m_filterButtons; }
    // Sections drawn with an active filter.
    void setFilteredSections(const QSet<int> &sections);
    // The filter button of `section`, in header coordinates; empty when none is shown.
    QRect filterButtonRect(int section) const;

Q_SIGNALS:
    void sortingChanged();
    void filterButtonClicked(int section);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int sortPosition(int section) const;

    QList<SortColumn> m_sort;
    bool m_filterButtons = false;
    QSet<int> m_filtered;
    Qt::KeyboardModifiers m_pressModifiers;
    int m_filterPress = -1;
};
