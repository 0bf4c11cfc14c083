// One line of the conversion worker's output protocol, parsed:
//   PROGRESS <fraction> <speed> <remaining seconds> | WARNING <text> | ERROR <code> <codec or -> <text> | DONE
#pragma once

#include <string>

namespace Brenic {

struct ConversionWorkerLine {
    enum Kind { Unknown, Progress, Warning, Error, Done };
    Kind kind = Unknown;
    double fraction = 0;
    double speed = 0;
    double remaining = 0;
    int code = 0;
    std::string codecId;  // empty for "-"
    std::string text;

    // A line that does not follow the protocol is Unknown (its text kept).
    static ConversionWorkerLine Parse(const std::string& line);
};

} // namespace Brenic
