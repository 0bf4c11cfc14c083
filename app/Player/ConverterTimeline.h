// The player's timeline: a slider that counts time in steps of 10 microseconds (or, for sources
// too long for the slider's int range at that step, of the first power-of-ten step that holds
// them), takes positions in microseconds, reports its value in milliseconds
// (TimelineValueChanged) and shows the time under the mouse as a tool tip, in the first format of
// its list that renders that time with the least loss.
#pragma once

#include "player/PlayerTypes.h"
#include "widgets/AdvancedSlider.h"

#include <QStringList>

namespace Brenic {

class ConverterTimeline : public Gui::AdvancedSlider {
    Q_OBJECT
    Q_PROPERTY(QString styleTag READ styleTag WRITE setStyleTag)
    Q_PROPERTY(QStringList displayFormatList READ displayFormatList WRITE setDisplayFormatList)
public:
    explicit ConverterTimeline(QWidget* parent = nullptr);

    // Microseconds.
    void setRange(long long minimum, long long maximum);
    void setValue(long long position);

    QString styleTag() const { return m_styleTag; }
    void setStyleTag(const QString& tag) { m_styleTag = tag; }
    QStringList displayFormatList() const { return m_displayFormatList; }
    void setDisplayFormatList(const QStringList& formats) { m_displayFormatList = formats; }

    // Microseconds per slider step: 1000 before the first range, 10 after it (more for very long
    // sources).
    long long MicrosecondsPerStep() const { return m_usPerStep; }
    // Every conversion between times and slider values goes through these (64-bit, truncating).
    long long ToTime(int value) const { return (long long)value * m_usPerStep; }
    int ToValue(long long microseconds) const;
    // The tool tip's text for a point of the widget.
    QString TimeTextAt(int x) const;

signals:
    // The slider value in milliseconds.
    void TimelineValueChanged(int milliseconds);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void OnValueChanged(int value);

    QString m_styleTag;
    QStringList m_displayFormatList;
    long long m_usPerStep = 1000;
};

} // namespace Brenic
