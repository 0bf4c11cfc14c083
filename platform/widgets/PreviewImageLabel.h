// The thumbnail of a list row: the picture, an effects star, a play control and a duration caption.
#pragma once

#include <QLabel>
#include <QString>

class QToolButton;

namespace Brenic {
namespace Gui {

class PreviewImageLabel : public QLabel {
    Q_OBJECT

public:
    explicit PreviewImageLabel(QWidget* parent = nullptr);

    // Enables or disables the star and the play control (the picture stays).
    void SetItemsEnabled(bool enabled);
    bool AreItemsEnabled() const;

    void SetStarVisible(bool visible);
    bool IsStarVisible() const;
    void SetPlayVisible(bool visible);
    bool IsPlayVisible() const;

    void SetDurationText(const QString& text);
    QString GetDurationText() const;

    QToolButton* GetStar() const;
    QToolButton* GetPlay() const;

signals:
    void starClicked();
    void playClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceItems();

    QToolButton* m_star;
    QToolButton* m_play;
    QLabel* m_duration;
};

} // namespace Gui
} // namespace Brenic
