// A horizontal slider that paints itself: a groove with coloured ranges, the slider's own (default)
// thumb and further named thumbs (markers) at their own values. The groove keeps clear of a
// thumb-layout inset at both ends, where a panel may float other widgets over the slider. The
// arrow keys step the default thumb (stepped(-1), stepped(+1)) instead of moving the value. A
// press on the groove pages towards it (as QSlider does) unless the page-step option is cleared;
// then the thumb jumps to the press and follows the mouse. A drag of a named thumb holds the slider
// down as well (sliderPressed before the thumb is checked and starts, sliderReleased at its end).
#pragma once

#include <QList>
#include <QSlider>
#include <QString>
#include <QVector>

namespace Brenic {
namespace Gui {

class AdvancedSlider;

class AdvancedSliderThumb : public QObject {
    Q_OBJECT
public:
    QString Name() const { return objectName(); }
    int Value() const { return m_value; }
    void SetValue(int value);
    bool IsCheckable() const { return m_checkable; }
    void SetCheckable(bool checkable) { m_checkable = checkable; }
    bool IsChecked() const { return m_checked; }
    void SetChecked(bool checked);
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible);
    // Not hit by the mouse (drawn only).
    bool IsMouseTransparent() const { return m_transparent; }
    void SetMouseTransparent(bool transparent) { m_transparent = transparent; }
    // The mouse cursor over the thumb (the slider's own cursor when not set).
    void SetCursor(Qt::CursorShape shape)
    {
        m_cursor = shape;
        m_hasCursor = true;
    }
    bool HasCursor() const { return m_hasCursor; }
    Qt::CursorShape Cursor() const { return m_cursor; }
    QString StyleTag() const { return m_styleTag; }
    void SetStyleTag(const QString& tag);
    // The values the thumb may take (the slider's range by default).
    void SetLimits(int minimum, int maximum);
    bool IsLimited() const { return m_limited; }
    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }

signals:
    void valueChanged(int value);
    void stepped(int step);
    void clicked();
    void dragStarted();
    void toggled(bool checked);

private:
    friend class AdvancedSlider;
    AdvancedSliderThumb(const QString& name, AdvancedSlider* slider);
    void Repaint();

    AdvancedSlider* m_slider;
    int m_value = 0;
    bool m_checkable = false, m_checked = false, m_enabled = true, m_visible = true, m_transparent = false;
    bool m_hasCursor = false;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    QString m_styleTag;
    bool m_limited = false;
    int m_minimum = 0, m_maximum = 0;
};

class AdvancedSlider : public QSlider {
    Q_OBJECT
public:
    // A stretch of the groove from start to end (slider values); flag marks it as taken out.
    struct Range {
        int start = 0;
        int end = 0;
        bool flag = false;
        bool operator==(const Range& o) const { return start == o.start && end == o.end && flag == o.flag; }
    };

    explicit AdvancedSlider(QWidget* parent = nullptr);

    // The slider's own thumb: its value is the slider's value.
    AdvancedSliderThumb* defaultThumb() const { return m_default; }
    void defaultSliderSetValue(int value);
    AdvancedSliderThumb* addThumb(const QString& name);
    void removeThumb(const QString& name);
    AdvancedSliderThumb* thumb(const QString& name) const;
    QList<AdvancedSliderThumb*> thumbs() const { return m_thumbs; }

    // Replaces the ranges only when they differ (and marks them changed).
    void setRanges(const QVector<Range>& ranges);
    QVector<Range> ranges() const { return m_ranges; }
    void markRangesChanged() { m_rangesChanged = true; }
    bool rangesChanged() const { return m_rangesChanged; }

    int thumbLayoutInset() const { return m_inset; }
    void setThumbLayoutInset(int inset);
    bool pageStepOnGrooveClick() const { return m_pageStepOnClick; }
    void setPageStepOnGrooveClick(bool page) { m_pageStepOnClick = page; }
    // Lays the thumbs out again over the groove (after the inset, the size or the ranges changed).
    void updateThumbLayout();

    // Where a value sits across the widget and back (64-bit, so that any int range maps).
    int ValueToX(int value) const;
    int XToValue(int x) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AdvancedSliderThumb* ThumbAt(const QPoint& pos) const;
    // The cursor of the thumb under the mouse.
    void UpdateCursor(const QPoint& pos);

    AdvancedSliderThumb* m_default;
    QList<AdvancedSliderThumb*> m_thumbs;
    AdvancedSliderThumb* m_dragged = nullptr;
    QVector<Range> m_ranges;
    bool m_rangesChanged = false;
    int m_inset = 0;
    bool m_pageStepOnClick = true;
};

} // namespace Gui
} // namespace Brenic
