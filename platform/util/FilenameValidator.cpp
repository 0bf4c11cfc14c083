/*
 * Offers a filter for typing and a stricter test for the finished name.
 */
#include "util/FilenameValidator.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace Brenic {
namespace Util {

QValidator* GetFilenameValidator(QObject* parent)
{
    // The pattern also matches empty text, so a field can be cleared while editing.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^/\\x{0}]*")), parent);
}

bool IsSingleFileName(const QString& name)
{
    // "..." is refused too, while "a." passes.
    const bool dotsOnly = !name.isEmpty() && name.count('.') == name.size();
    return !name.trimmed().isEmpty() && !dotsOnly && !name.contains('/') && !name.contains(QChar(0));
}

} // namespace Util
} // namespace Brenic
