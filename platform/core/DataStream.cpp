#include "core/DataStream.h"

#include <boost/throw_exception.hpp>
#include <fstream>
#include <sstream>

namespace Brenic {
namespace Core {

SP<DataInputString> DataInputString::Create(const std::string& text)
{
    return SP<DataInputString>(new RefCountImpl<DataInputString>(text));
}

SP<DataInputFile> DataInputFile::Create(const ioPath& path)
{
    std::ifstream in(path.native(), std::ios::binary);
    if (!in)
        BOOST_THROW_EXCEPTION(IOException("Cannot open file for reading: " + path.utf8string())
                              << TagFilePath(path.utf8string()));
    // Read in one piece where the size is known up front (a regular file); files that tell no size
    // (empty, or made as they are read) as a stream.
    std::string data;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size > 0 && in.seekg(0, std::ios::beg)) {
        data.resize(size_t(size));
        in.read(data.data(), size);
        // A file that shrank meanwhile gives what it still holds.
        data.resize(size_t(in.gcount()));
    } else {
        in.clear();
        in.seekg(0, std::ios::beg);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        data = buffer.str();
    }
    if (in.bad())
        BOOST_THROW_EXCEPTION(IOException("Cannot read file: " + path.utf8string()) << TagFilePath(path.utf8string()));
    return SP<DataInputFile>(new RefCountImpl<DataInputFile>(std::move(data)));
}

SP<DataOutputString> DataOutputString::Create()
{
    return SP<DataOutputString>(new RefCountImpl<DataOutputString>());
}

} // namespace Core
} // namespace Brenic
