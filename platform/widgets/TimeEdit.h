// The time editor of the player's panels. Its display format is picked from a list of candidate
// formats: the first one that shows the maximum time (with "forceMaxtimeFormat") or the current
// time without losing more than the others, so that "mm:ss" shows under an hour and a format with
// hours from one hour on. Enter or Return emits EnterPressed(). The main window steps the focused
// editor by the mouse wheel when the editor takes wheel focus.
#pragma once

#include <QStringList>
#include <QTimeEdit>

namespace Brenic {
namespace Gui {

class TimeEdit : public QTimeEdit {
    Q_OBJECT
    Q_PROPERTY(bool forceMaxtimeFormat READ forceMaxtimeFormat WRITE setForceMaxtimeFormat)
    Q_PROPERTY(QStringList displayFormatList READ displayFormatList WRITE setDisplayFormatList)
    Q_PROPERTY(QString styleTag READ styleTag WRITE setStyleTag)
public:
    explicit TimeEdit(QWidget* parent = nullptr);

    bool forceMaxtimeFormat() const { return m_forceMaxtimeFormat; }
    void setForceMaxtimeFormat(bool force);
    QStringList displayFormatList() const { return m_formats; }
    void setDisplayFormatList(const QStringList& formats);
    QString styleTag() const { return m_styleTag; }
    void setStyleTag(const QString& tag);

    // Set the time or the maximum, then pick the display format again.
    void setTime(const QTime& time);
    void setMaximumTime(const QTime& time);
    // Applies the style sheet again and fits the width to the text (the panels place these
    // editors themselves, outside a layout).
    void updateStyle();

    // The first format of the list that renders time with the least loss ("hh:mm:ss" when the
    // list is empty).
    static QString BestFormat(const QStringList& formats, const QTime& time);

signals:
    void EnterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateFormat();

    bool m_forceMaxtimeFormat = false;
    QStringList m_formats;
    QString m_styleTag;
};

} // namespace Gui
} // namespace Brenic
