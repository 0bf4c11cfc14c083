/*
 * Maps the slider's int steps to microseconds and back with one shared factor, the microseconds
 * per step. setRange picks that factor; setValue, the value-change handler and the tool tip all
 * convert with it, so a step has its final meaning only once the source's range is set.
 */
#include "Player/ConverterTimeline.h"

#include "widgets/TimeEdit.h"

#include <QMouseEvent>
#include <QTime>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Brenic {

ConverterTimeline::ConverterTimeline(QWidget* parent)
    : Gui::AdvancedSlider(parent)
{
    connect(this, &QAbstractSlider::valueChanged, this, &ConverterTimeline::OnValueChanged);
    setAttribute(Qt::WA_MouseTracking);
}

void ConverterTimeline::OnValueChanged(int value)
{
    emit TimelineValueChanged(int(ToTime(value) / 1000));
}

int ConverterTimeline::ToValue(long long microseconds) const
{
    return int(std::clamp<long long>(microseconds / m_usPerStep, INT_MIN, INT_MAX));
}

void ConverterTimeline::setRange(long long minimum, long long maximum)
{
    // 10 us per step; a longer source takes the first step of 100 us, 1 ms, ... that holds it.
    long long step = 10;
    const long long reach = std::max(std::llabs(minimum), std::llabs(maximum));
    // Ten hours are 36,000,000,000 us, or 3,600,000,000 steps of 10 us, which exceeds INT_MAX; the
    // step becomes 100 us and the maximum 360,000,000.
    while (reach / step > INT_MAX)
        step *= 10;
    // Stored before the base call, because the signals sent from there run handlers that convert
    // with the new step.
    m_usPerStep = step;
    QAbstractSlider::setRange(int(minimum / step), int(maximum / step));
}

void ConverterTimeline::setValue(long long position)
{
    QAbstractSlider::setValue(ToValue(position));
}

QString ConverterTimeline::TimeTextAt(int x) const
{
    const int m = thumbLayoutInset();
    const int span = width() - 2 * m;
    const int along = x - m;
    const double fraction = along > span ? 1.0 : along < 0 || span <= 0 ? 0.0 : double(along) / span;
    const long long ms = (long long)(fraction * double(ToTime(maximum())) / 1000.0);
    const long long day = 24LL * 3600 * 1000;
    if (ms >= day) {
        // Past a day a time of day cannot hold it: hours counted on.
        const long long s = ms / 1000;
        // For example, 90,000 s give 25:00:00.
        return QString("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QChar('0')).arg(s % 60, 2, 10, QChar('0'));
    }
    const QTime time = QTime(0, 0, 0, 0).addMSecs(int(ms));
    return time.toString(Gui::TimeEdit::BestFormat(m_displayFormatList, time));
}

void ConverterTimeline::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->localPos().toPoint();
    // The rectangle is the whole widget, so the tip goes away when the mouse leaves the timeline.
    QToolTip::showText(mapToGlobal(at), TimeTextAt(at.x()), this, QRect(0, 0, width(), height()));
    Gui::AdvancedSlider::mouseMoveEvent(event);
}

} // namespace Brenic
