/*
 * Strips links without an address from rich text by one regular expression replacement on a copy
 * of the input.
 */
#include "framework/LinkText.h"

#include <QRegularExpression>

namespace Brenic {
namespace App {

QString WithoutEmptyLinks(const QString& html)
{
    // The lazy middle group ends at the first closing tag, so neighbouring links are not merged.
    static const QRegularExpression emptyAnchor(QStringLiteral("<a\\s+href\\s*=\\s*(\"\"|'')[^>]*>(.*?)</a>"),
                                                QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::DotMatchesEverythingOption);
    QString text = html;
    text.replace(emptyAnchor, QStringLiteral("\\2"));
    return text;
}

} // namespace App
} // namespace Brenic
