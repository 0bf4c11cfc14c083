/*
 * Recognises a worker line by its leading word and reads the fields after it. The whole line is
 * stored as text first and the kind is set only once the needed fields have parsed, so a truncated
 * PROGRESS or ERROR line keeps its text and stays Unknown.
 */
#include "engine/ConversionWorkerLine.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace Brenic {

namespace {

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

} // namespace

ConversionWorkerLine ConversionWorkerLine::Parse(const std::string& raw)
{
    ConversionWorkerLine line;
    std::string s = raw;
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    line.text = s;
    if (s == "DONE") {
        line.kind = Done;
        line.text.clear();
    } else if (StartsWith(s, "PROGRESS ")) {
        std::istringstream in(s.substr(9));
        // The numbers use a decimal point whatever the program's global locale is.
        in.imbue(std::locale::classic());
        double f = 0, v = 0, r = 0;
        if (in >> f >> v >> r) {
            line.kind = Progress;
            line.fraction = std::clamp(f, 0.0, 1.0);
            line.speed = std::max(v, 0.0);
            line.remaining = std::max(r, 0.0);
            line.text.clear();
        }
    } else if (StartsWith(s, "WARNING ")) {
        line.kind = Warning;
        line.text = s.substr(8);
    } else if (StartsWith(s, "ERROR ")) {
        std::istringstream in(s.substr(6));
        int code = 0;
        std::string codec;
        if (in >> code >> codec) {
            line.kind = Error;
            line.code = code;
            line.codecId = codec == "-" ? std::string() : codec;
            std::string rest;
            std::getline(in, rest);
            // getline leaves the space after the codec in place: "ERROR 3 - Disk full" gives code
            // 3, an empty codecId and the text "Disk full".
            if (!rest.empty() && rest.front() == ' ')
                rest.erase(0, 1);
            line.text = rest;
        }
    }
    return line;
}

} // namespace Brenic
