// The main window's icon in the form the X11 window system takes it.
#pragma once

#include <QPixmap>

namespace Brenic {

// The picture with the pixels Qt hands to an X11 window as its icon (straight, not premultiplied,
// alpha), so that giving the window its icon converts nothing; the same picture otherwise. Drawn or
// scaled, it gives exactly the pixels the picture itself gives: Qt premultiplies the pixels back
// exactly. The conversion runs in bands on the calling thread; converting the whole picture at
// once would start Qt's pool of conversion threads during the window's start.
QPixmap WindowIconPicture(const QPixmap& picture);

namespace WindowIconPictureDetail {
// The image converted to Format_ARGB32 band by band, as QImage::convertToFormat converts it whole.
QImage StraightAlpha(const QImage& premultiplied);
} // namespace WindowIconPictureDetail

} // namespace Brenic
