// Byte sources and sinks for the property serializer: a string, a file.
#pragma once

#include "core/Exception.h"
#include "core/RefCount.h"
#include "core/ioPath.h"

#include <string>

namespace Brenic {
namespace Core {

class DataInput : public IRefCountable {
public:
    virtual const std::string& GetData() const = 0;
};

class DataOutput : public IRefCountable {
public:
    virtual void Write(const std::string& bytes) = 0;
};

class DataInputString : public DataInput {
public:
    static SP<DataInputString> Create(const std::string& text);
    const std::string& GetData() const override { return m_data; }

protected:
    explicit DataInputString(std::string text) : m_data(std::move(text)) {}

private:
    std::string m_data;
    template <class> friend class Brenic::RefCountImpl;
};

// Reads the whole file at creation; throws IOException when it cannot be read.
class DataInputFile : public DataInput {
public:
    static SP<DataInputFile> Create(const ioPath& path);
    const std::string& GetData() const override { return m_data; }

protected:
    explicit DataInputFile(std::string data) : m_data(std::move(data)) {}

private:
    std::string m_data;
    template <class> friend class Brenic::RefCountImpl;
};

class DataOutputString : public DataOutput {
public:
    static SP<DataOutputString> Create();
    void Write(const std::string& bytes) override { m_data += bytes; }
    const std::string& GetString() const { return m_data; }

protected:
    DataOutputString() = default;

private:
    std::string m_data;
    template <class> friend class Brenic::RefCountImpl;
};

} // namespace Core
} // namespace Brenic
