// What may be typed as a file name: anything but a path separator and NUL.
#pragma once

#include <QString>

class QObject;
class QValidator;

namespace Brenic {
namespace Util {

// A validator owned by parent that refuses '/' and NUL.
QValidator* GetFilenameValidator(QObject* parent);

// Whether the text names one file: not empty or blanks only, not dots only ("." and ".." name
// folders), no '/' and no NUL.
bool IsSingleFileName(const QString& name);

} // namespace Util
} // namespace Brenic
