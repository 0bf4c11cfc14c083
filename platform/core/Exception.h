// Base exception of the foundation and framework layers: a message plus boost error information,
// so that boost::diagnostic_information shows where it was thrown and what it carries.
#pragma once

#include <boost/exception/all.hpp>
#include <stdexcept>
#include <string>

namespace Brenic {

class Exception : public virtual std::exception, public virtual boost::exception {
public:
    Exception() = default;
    explicit Exception(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

namespace Core {

// A file or stream could not be read or written.
class IOException : public Brenic::Exception {
public:
    using Brenic::Exception::Exception;
};

using TagFilePath = boost::error_info<struct TagFilePathTag, std::string>;

} // namespace Core
} // namespace Brenic
