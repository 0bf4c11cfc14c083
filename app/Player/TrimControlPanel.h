// The trim tool bar of the player's control panel: cut here, delete fragment, undo, redo. The
// buttons start disabled; the cut markers' logic enables them.
#pragma once

#include <QWidget>

class QToolButton;

namespace Brenic {

class TrimControlPanel : public QWidget {
    Q_OBJECT
public:
    explicit TrimControlPanel(QWidget* parent = nullptr);

    void SetAddMarkerEnabled(bool enabled);
    void SetCutButtonEnabled(bool enabled);
    void SetUndoButtonEnabled(bool enabled);
    void SetRedoButtonEnabled(bool enabled);

signals:
    void AddMarkerClicked();
    void CutIntervalClicked();
    void UndoClicked();
    void RedoClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();

    QToolButton* m_addMarker;
    QToolButton* m_cutInterval;
    QToolButton* m_undo;
    QToolButton* m_redo;
};

} // namespace Brenic
