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
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        BOOST_THROW_EXCEPTION(IOException("Cannot read file: " + path.utf8string()) << TagFilePath(path.utf8string()));
    return SP<DataInputFile>(new RefCountImpl<DataInputFile>(buffer.str()));
}

SP<DataOutputString> DataOutputString::Create()
{
    return SP<DataOutputString>(new RefCountImpl<DataOutputString>());
}

} // namespace Core
} // namespace Brenic
