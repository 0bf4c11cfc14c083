#include "PreviewImageLabel.h"

#include <QPainter>
#include <QToolButton>

namespace Brenic {
namespace Gui {

PreviewImageLabel::PreviewImageLabel(QWidget* parent)
    : QLabel(parent)
    , m_star(new QToolButton(this))
    , m_play(new QToolButton(this))
    , m_duration(new QLabel(this))
{
    setAlignment(Qt::AlignCenter);
    m_star->setObjectName(QStringLiteral("effectsStar"));
    m_star->setFocusPolicy(Qt::NoFocus);
    m_star->setAutoRaise(true);
    m_star->setText(QStringLiteral("\u2605"));
    m_play->setObjectName(QStringLiteral("playButton"));
    m_play->setFocusPolicy(Qt::NoFocus);
    m_play->setAutoRaise(true);
    m_play->setText(QStringLiteral("\u25B6"));
    m_duration->setObjectName(QStringLiteral("durationCaption"));
    m_duration->setTextFormat(Qt::PlainText);
    m_duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_duration->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_duration->setContentsMargins(CaptionPadding, 0, CaptionPadding, 0);

    // Nothing is offered until the row says what its input allows.
    m_star->hide();
    m_play->hide();

    connect(m_star, &QToolButton::clicked, this, &PreviewImageLabel::starClicked);
    connect(m_play, &QToolButton::clicked, this, &PreviewImageLabel::playClicked);
    PlaceItems();
}

void PreviewImageLabel::SetItemsEnabled(bool enabled)
{
    m_star->setEnabled(enabled);
    m_play->setEnabled(enabled);
}

bool PreviewImageLabel::AreItemsEnabled() const
{
    return m_star->isEnabledTo(this) && m_play->isEnabledTo(this);
}

void PreviewImageLabel::SetStarVisible(bool visible)
{
    m_star->setVisible(visible);
}

bool PreviewImageLabel::IsStarVisible() const
{
    return !m_star->isHidden();
}

void PreviewImageLabel::SetPlayVisible(bool visible)
{
    m_play->setVisible(visible);
}

bool PreviewImageLabel::IsPlayVisible() const
{
    return !m_play->isHidden();
}

void PreviewImageLabel::SetPicture(const QImage& picture)
{
    if (!pixmap(Qt::ReturnByValue).isNull())
        setPixmap(QPixmap());
    else if (picture.cacheKey() == m_picture.cacheKey())
        return;
    const bool resized = picture.size() != m_picture.size();
    m_picture = picture;
    if (resized)
        PlaceCaption();
    update();
}

QRect PreviewImageLabel::PictureRect() const
{
    if (m_picture.isNull())
        return QRect();
    const QRect box = contentsRect();
    const QSize size = m_picture.size().scaled(box.size(), Qt::KeepAspectRatio);
    return QRect(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                 size.width(), size.height());
}

void PreviewImageLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target = PictureRect();
    const QImage::Format format = m_picture.format();
    // Qt scales premultiplied ARGB32 smoothly on its fast path, and any other format (the items'
    // pictures are RGBA8888) through a generic one that converts each pixel to premultiplied ARGB32
    // and then interpolates as the fast path does, at several times the cost: a converted copy
    // scales to the same pixels for far less. Not so when the picture shrinks to half its width or
    // less (the fast path then interpolates more coarsely); such a picture is drawn as it is.
    const bool converted = target.size() != m_picture.size() && format != QImage::Format_ARGB32_Premultiplied &&
                           format != QImage::Format_RGB32 && m_picture.width() < 2 * target.width();
    painter.drawImage(target, converted ? m_picture.convertToFormat(QImage::Format_ARGB32_Premultiplied) : m_picture);
    // The caption's light text lies over the picture: a dark backing keeps every digit readable over
    // a bright picture.
    if (!m_duration->isHidden() && !m_duration->text().isEmpty())
        painter.fillRect(m_duration->geometry() & target, QColor(0, 0, 0, 150));
}

void PreviewImageLabel::SetDurationText(const QString& text)
{
    m_duration->setText(text);
    PlaceCaption();
}

QString PreviewImageLabel::GetDurationText() const
{
    return m_duration->text();
}

QToolButton* PreviewImageLabel::GetStar() const
{
    return m_star;
}

QToolButton* PreviewImageLabel::GetPlay() const
{
    return m_play;
}

void PreviewImageLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    PlaceItems();
}

void PreviewImageLabel::PlaceItems()
{
    const QRect area = rect();
    const QSize starSize = m_star->sizeHint();
    m_star->setGeometry(area.right() - starSize.width() + 1, area.top(), starSize.width(), starSize.height());
    const QSize playSize = m_play->sizeHint();
    m_play->setGeometry(QRect(QPoint(0, 0), playSize).translated(area.center() - QRect(QPoint(0, 0), playSize).center()));
    PlaceCaption();
}

void PreviewImageLabel::PlaceCaption()
{
    // In the picture's bottom right corner, as wide as its text (a long duration such as
    // "1000:00:00" included), never wider than the label; without a picture, in the label's.
    const QRect area = rect();
    const QRect picture = PictureRect();
    const QRect corner = picture.isEmpty() ? area : picture;
    const QSize hint = m_duration->sizeHint();
    const int width = qMin(hint.width(), area.width());
    const int left = qMax(area.left(), corner.right() + 1 - width);
    m_duration->setGeometry(left, corner.bottom() - hint.height() + 1, width, hint.height());
}

} // namespace Gui
} // namespace Brenic
