/*
 * Paints the slider and turns presses, moves and arrow keys into value changes and signals.
 * ValueToX and XToValue are the one mapping between values and pixels, shared by painting, hit
 * testing and dragging, so no thumb position is stored. The default thumb mirrors the slider's
 * value, while a named thumb holds its own and reports its changes itself. A press finds its thumb
 * through ThumbAt; m_dragged then marks the drag of a named thumb, and a slider held down without
 * it moves its own value.
 */
#include "widgets/AdvancedSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace Brenic {
namespace Gui {

namespace {

const int kThumbRadius = 7;
const int kGrooveHeight = 4;

} // namespace

AdvancedSliderThumb::AdvancedSliderThumb(const QString& name, AdvancedSlider* slider)
    : QObject(slider), m_slider(slider)
{
    setObjectName(name);
}

// A value for the default thumb goes to the slider, whose valueChanged comes back through the
// connection made in the slider's constructor; that sets m_value and emits the thumb's signal. A
// named thumb stores, repaints and emits here, and only on a change.
void AdvancedSliderThumb::SetValue(int value)
{
    // std::clamp needs its low bound not above the high one, so a maximum below the minimum is
    // raised to it: limits of 50 and 20 turn any value into 50.
    if (m_limited)
        value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    if (this == m_slider->defaultThumb()) {
        m_slider->setValue(value);
        return;
    }
    if (value == m_value)
        return;
    m_value = value;
    Repaint();
    emit valueChanged(value);
}

void AdvancedSliderThumb::SetChecked(bool checked)
{
    if (!m_checkable || checked == m_checked)
        return;
    m_checked = checked;
    Repaint();
    emit toggled(checked);
}

void AdvancedSliderThumb::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    Repaint();
}

void AdvancedSliderThumb::SetVisible(bool visible)
{
    m_visible = visible;
    Repaint();
}

void AdvancedSliderThumb::SetStyleTag(const QString& tag)
{
    m_styleTag = tag;
    Repaint();
}

void AdvancedSliderThumb::SetLimits(int minimum, int maximum)
{
    // The limits act from the next SetValue on; the current value is not clamped here.
    m_limited = true;
    m_minimum = minimum;
    m_maximum = maximum;
}

void AdvancedSliderThumb::Repaint()
{
    m_slider->update();
}

AdvancedSlider::AdvancedSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent), m_default(new AdvancedSliderThumb("defaultThumb", this))
{
    setAttribute(Qt::WA_Hover);
    // Moves without a button reach the slider: thumbs show their cursors.
    setMouseTracking(true);
    // m_value is written directly, because SetValue on the default thumb would only call the
    // slider's setValue again.
    connect(this, &QAbstractSlider::valueChanged, m_default, [this](int value) {
        m_default->m_value = value;
        emit m_default->valueChanged(value);
    });
}

void AdvancedSlider::defaultSliderSetValue(int value)
{
    setValue(value);
}

AdvancedSliderThumb* AdvancedSlider::addThumb(const QString& name)
{
    // Names are unique: a known name, the default thumb's included, gives back the existing thumb
    // with its value unchanged.
    if (AdvancedSliderThumb* existing = thumb(name))
        return existing;
    auto* added = new AdvancedSliderThumb(name, this);
    // A new marker starts at the slider's value, without a valueChanged.
    added->m_value = value();
    m_thumbs.append(added);
    update();
    return added;
}

void AdvancedSlider::removeThumb(const QString& name)
{
    AdvancedSliderThumb* gone = thumb(name);
    if (!gone || gone == m_default)
        return;
    m_thumbs.removeAll(gone);
    // A later mouse move would otherwise reach the deleted thumb through m_dragged.
    if (m_dragged == gone)
        m_dragged = nullptr;
    // Deletion waits for the event loop: this may run inside one of the thumb's own signals, and
    // mousePressEvent goes on using the thumb after emitting them.
    gone->deleteLater();
    update();
}

AdvancedSliderThumb* AdvancedSlider::thumb(const QString& name) const
{
    if (name == m_default->Name())
        return m_default;
    for (AdvancedSliderThumb* t : m_thumbs)
        if (t->Name() == name)
            return t;
    return nullptr;
}

void AdvancedSlider::setRanges(const QVector<Range>& ranges)
{
    if (ranges == m_ranges)
        return;
    m_ranges = ranges;
    m_rangesChanged = true;
    update();
}

void AdvancedSlider::setThumbLayoutInset(int inset)
{
    m_inset = std::max(0, inset);
    update();
}

void AdvancedSlider::updateThumbLayout()
{
    // Every paint works out the positions afresh, so a new layout needs only a repaint and the
    // change mark cleared.
    m_rangesChanged = false;
    update();
}

int AdvancedSlider::ValueToX(int v) const
{
    // With width 220, inset 10 and values 0 to 100 the span is 200, so value 25 lies at 10 + 25 *
    // 200 / 100 = 60. The span is at least 1 even when the insets use up the width.
    const int left = m_inset, span = std::max(1, width() - 2 * m_inset);
    const long long range = (long long)maximum() - minimum();
    if (range <= 0)
        return left;
    const long long offset = std::clamp<long long>((long long)v - minimum(), 0, range);
    return left + int(offset * span / range);
}

int AdvancedSlider::XToValue(int x) const
{
    const int span = std::max(1, width() - 2 * m_inset);
    const long long range = (long long)maximum() - minimum();
    // Adding half the span rounds to the nearest value. In a span of 200 over 0 to 100 with inset
    // 10, x = 61 is 51 along and gives (5100 + 100) / 200 = 26. A position beyond either end gives
    // the end value.
    const long long along = std::clamp<long long>(x - m_inset, 0, span);
    return int(minimum() + (range * along + span / 2) / span);
}

QSize AdvancedSlider::sizeHint() const
{
    return QSize(200, 2 * kThumbRadius + 8);
}

QSize AdvancedSlider::minimumSizeHint() const
{
    return QSize(2 * m_inset + 4 * kThumbRadius, 2 * kThumbRadius + 4);
}

AdvancedSliderThumb* AdvancedSlider::ThumbAt(const QPoint& pos) const
{
    // Markers first: they sit on top of the default thumb.
    for (auto it = m_thumbs.rbegin(); it != m_thumbs.rend(); ++it) {
        // The list is walked backwards, so that of two markers in one place the later one, painted
        // over the other, is hit. Only x counts, with 4 pixels of reach to each side of a bar 3
        // pixels wide.
        AdvancedSliderThumb* t = *it;
        if (t->IsVisible() && t->IsEnabled() && !t->IsMouseTransparent() && std::abs(pos.x() - ValueToX(t->Value())) <= 4)
            return t;
    }
    if (std::abs(pos.x() - ValueToX(value())) <= kThumbRadius)
        return m_default;
    return nullptr;
}

void AdvancedSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const int mid = height() / 2;
    const int left = m_inset, right = std::max(m_inset, width() - m_inset);
    const QRectF groove(left, mid - kGrooveHeight / 2.0, right - left, kGrooveHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(86, 92, 104));
    p.drawRoundedRect(groove, 2, 2);
    if (enabled && maximum() > minimum()) {
        const int at = ValueToX(value());
        p.setBrush(QColor(62, 142, 255));
        p.drawRoundedRect(QRectF(left, groove.top(), at - left, kGrooveHeight), 2, 2);
    }
    for (const Range& r : m_ranges) {
        if (!r.flag)
            continue;
        const int a = ValueToX(r.start), b = ValueToX(r.end);
        p.setBrush(QColor(200, 76, 76, enabled ? 220 : 110));
        // A range narrower than a pixel is still drawn one pixel wide.
        p.drawRect(QRectF(a, groove.top() - 1, std::max(1, b - a), kGrooveHeight + 2));
    }
    for (AdvancedSliderThumb* t : m_thumbs) {
        if (!t->IsVisible())
            continue;
        const int x = ValueToX(t->Value());
        QColor color = t->IsChecked() ? QColor(255, 204, 64) : QColor(236, 238, 242);
        if (!t->IsEnabled() || !enabled)
            color = QColor(120, 124, 132);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(x - 1.5, mid - kThumbRadius, 3, 2 * kThumbRadius), 1, 1);
    }
    if (enabled) {
        // Drawn last, so the circle lies over any marker at the same place.
        const int x = ValueToX(value());
        p.setBrush(isSliderDown() ? QColor(200, 222, 255) : QColor(240, 242, 246));
        p.setPen(QPen(QColor(62, 142, 255), 2));
        p.drawEllipse(QPointF(x, mid), kThumbRadius - 1, kThumbRadius - 1);
    }
}

void AdvancedSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || maximum() <= minimum()) {
        event->ignore();
        return;
    }
    event->accept();
    AdvancedSliderThumb* hit = ThumbAt(event->pos());
    if (hit && hit != m_default) {
        // Set before any signal goes out: a handler that removes the thumb can then clear
        // m_dragged through removeThumb.
        m_dragged = hit;
        // The owner hears of the drag's start before the thumb is checked.
        setSliderDown(true);
        if (hit->IsCheckable())
            hit->SetChecked(true);
        emit hit->clicked();
        emit hit->dragStarted();
        return;
    }
    if (hit == m_default) {
        emit m_default->clicked();
    } else if (m_pageStepOnClick) {
        // Paging does not set the slider down, so moving on with the button held starts no drag.
        triggerAction(event->pos().x() < ValueToX(value()) ? SliderPageStepSub : SliderPageStepAdd);
        return;
    }
    setSliderDown(true);
    // A press on the default thumb keeps the value, so the thumb does not jump to the pointer; a
    // press on the bare groove moves it there.
    if (hit != m_default)
        setSliderPosition(XToValue(event->pos().x()));
    update();
}

void AdvancedSlider::mouseMoveEvent(QMouseEvent* event)
{
    // Tested first, because the drag of a named thumb also holds the slider down and would
    // otherwise move the slider's own value.
    if (m_dragged) {
        m_dragged->SetValue(XToValue(event->pos().x()));
        event->accept();
        return;
    }
    if (isSliderDown()) {
        setSliderPosition(XToValue(event->pos().x()));
        event->accept();
        return;
    }
    UpdateCursor(event->pos());
    event->ignore();
}

void AdvancedSlider::UpdateCursor(const QPoint& pos)
{
    AdvancedSliderThumb* over = ThumbAt(pos);
    // Without a thumb cursor the slider falls back to the one inherited from its parent widget.
    if (over && over != m_default && over->HasCursor())
        setCursor(over->Cursor());
    else
        unsetCursor();
}

void AdvancedSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragged) {
        m_dragged = nullptr;
        setSliderDown(false);
        update();
        event->accept();
        return;
    }
    if (isSliderDown()) {
        setSliderDown(false);
        update();
        event->accept();
        return;
    }
    event->ignore();
}

void AdvancedSlider::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        // Only the signal goes out; the value changes when a receiver of stepped sets it.
        emit m_default->stepped(-1);
        event->accept();
        return;
    case Qt::Key_Right:
    case Qt::Key_Up:
        emit m_default->stepped(1);
        event->accept();
        return;
    default:
        QSlider::keyPressEvent(event);
    }
}

} // namespace Gui
} // namespace Brenic
