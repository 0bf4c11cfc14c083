// Rich texts with links: a link whose address is empty is left out and its words stay as text,
// so that no message offers a link that leads nowhere.
#pragma once

#include <QString>

namespace Brenic {
namespace App {

// Replaces every anchor with an empty href ("<a href=''>words</a>", either quote) by its words.
QString WithoutEmptyLinks(const QString& html);

} // namespace App
} // namespace Brenic
