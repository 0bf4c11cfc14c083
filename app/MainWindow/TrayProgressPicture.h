// The tray icon's progress picture: a bar drawn over the window icon that rises with the run's
// total percent.
#pragma once

#include <QPixmap>
#include <QRectF>
#include <QSize>

namespace Brenic {

// The bar for a picture of this size: 0.4 of its width, centred, as high as the percent of its
// height (whole pixels) plus one, standing on the bottom edge. At 0 it lies just below the picture.
QRectF TrayProgressBar(const QSize& size, int percent);

// The picture with the bar drawn in; below 100 percent only, otherwise the picture unchanged.
QPixmap DrawTrayProgress(const QPixmap& picture, int percent);

} // namespace Brenic
