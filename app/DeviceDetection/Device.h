// A USB device with the preset recommended for it. Found on the bus it carries only its two ids;
// an entry of the device table carries all four fields.
#pragma once

#include <iomanip>
#include <sstream>
#include <string>

struct Device {
    std::string vendorID;   // four upper-case hexadecimal digits
    std::string productID;  // four upper-case hexadecimal digits
    std::string presetID;
    std::string displayName;  // UTF-8

    // The same device: the ids alone decide.
    bool operator==(const Device& other) const { return vendorID == other.vendorID && productID == other.productID; }
};

// The value in hexadecimal, zero-filled to four digits (lower case).
template <class T>
std::string IntToHex(T value)
{
    std::ostringstream out;
    out << std::hex << std::setw(4) << std::setfill('0') << value;
    return out.str();
}
