// The thumbnail of a list row: the picture, an effects star, a play control and a duration caption.
#pragma once

#include <QImage>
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

    // Shows the picture (shared, not copied) scaled to fit the label with its aspect ratio kept, in
    // place of any pixmap; a null image shows nothing. setPixmap shows a pixmap as QLabel does.
    void SetPicture(const QImage& picture);
    QImage GetPicture() const { return m_picture; }
    // Where the picture is drawn; empty without a picture.
    QRect PictureRect() const;

    void SetDurationText(const QString& text);
    QString GetDurationText() const;

    QToolButton* GetStar() const;
    QToolButton* GetPlay() const;

signals:
    void starClicked();
    void playClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceItems();
    void PlaceCaption();

    static constexpr int CaptionPadding = 2;

    QToolButton* m_star;
    QToolButton* m_play;
    QLabel* m_duration;
    QImage m_picture;
};

} // namespace Gui
} // namespace Brenic
