// Core::Property: a named tree of typed values. A property is either a value (string, 64-bit
// integer, bool, double, ratio) or a node holding children in insertion order (names may repeat;
// children of an array node usually have empty names). Child paths use "/" ("metadata/rotate").
#pragma once

#include "core/Exception.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace Brenic {
namespace Core {

enum PropertyTypes {
    PROPERTY_TYPE_EMPTY = 0,
    PROPERTY_TYPE_STRING = 1,
    PROPERTY_TYPE_INT64 = 2,
    PROPERTY_TYPE_BOOL = 3,
    PROPERTY_TYPE_DOUBLE = 4,
    PROPERTY_TYPE_RATIO = 5,
    PROPERTY_TYPE_NODE = 6,
};

struct Ratio {
    int64_t num = 0;
    int64_t den = 1;
    double ToDouble() const { return den ? double(num) / double(den) : 0.0; }
    friend bool operator==(const Ratio& a, const Ratio& b) { return a.num == b.num && a.den == b.den; }
    friend bool operator!=(const Ratio& a, const Ratio& b) { return !(a == b); }
};

class PropertyException : public Brenic::Exception {
public:
    using Brenic::Exception::Exception;
    using TagPropertyName = boost::error_info<struct TagPropertyNameTag, std::string>;
    using TagPropertyType = boost::error_info<struct TagPropertyTypeTag, int>;
    using TagMethodName = boost::error_info<struct TagMethodNameTag, std::string>;
};

// The operation does not fit the property's type (a child operation on a value, a typed read of
// another type).
class MethodIsNotApplicable : public PropertyException {
public:
    using PropertyException::PropertyException;
};

// A child that was asked for does not exist.
class PropertyNotFound : public PropertyException {
public:
    using PropertyException::PropertyException;
};

class Property {
public:
    // A node without children.
    Property() = default;
    explicit Property(std::string name) : m_name(std::move(name)) {}
    Property(std::string name, const std::string& value) : m_name(std::move(name)), m_value(value) {}
    Property(std::string name, const char* value) : m_name(std::move(name)), m_value(std::string(value)) {}
    Property(std::string name, long long value) : m_name(std::move(name)), m_value(int64_t(value)) {}
    Property(std::string name, long value) : m_name(std::move(name)), m_value(int64_t(value)) {}
    Property(std::string name, int value) : m_name(std::move(name)), m_value(int64_t(value)) {}
    Property(std::string name, bool value) : m_name(std::move(name)), m_value(value) {}
    Property(std::string name, double value) : m_name(std::move(name)), m_value(value) {}
    Property(std::string name, Ratio value) : m_name(std::move(name)), m_value(value) {}

    // A property with no value and no children: an empty node, or a value-less property.
    static Property MakeEmpty(std::string name);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    PropertyTypes GetType() const;
    bool IsNode() const { return GetType() == PROPERTY_TYPE_NODE; }
    bool IsValue() const { return !IsNode() && GetType() != PROPERTY_TYPE_EMPTY; }
    bool IsEmpty() const;

    // An array node: its children form a list. Only the text form cares.
    bool IsArray() const { return m_isArray; }
    void SetArrayType(bool isArray = true);

    // Typed reads; a read of another type throws MethodIsNotApplicable. GetInt64 also reads a
    // bool, GetDouble also an int64 or a ratio.
    const std::string& GetString() const;
    int64_t GetInt64() const;
    bool GetBool() const;
    double GetDouble() const;
    Ratio GetRatio() const;
    bool IsString() const { return GetType() == PROPERTY_TYPE_STRING; }
    bool IsInt64() const { return GetType() == PROPERTY_TYPE_INT64; }
    bool IsBool() const { return GetType() == PROPERTY_TYPE_BOOL; }
    bool IsDouble() const { return GetType() == PROPERTY_TYPE_DOUBLE; }
    bool IsRatio() const { return GetType() == PROPERTY_TYPE_RATIO; }

    // Typed assignment: the property becomes a value of that type (its children go).
    Property& operator=(const std::string& v);
    Property& operator=(const char* v) { return *this = std::string(v); }
    Property& operator=(long long v);
    Property& operator=(long v) { return *this = (long long)v; }
    Property& operator=(int v) { return *this = (long long)v; }
    Property& operator=(bool v);
    Property& operator=(double v);
    Property& operator=(Ratio v);

    // Children. Lookup by name finds the first child of that name; a name with "/" walks a path.
    size_t Count() const { return m_children.size(); }
    const std::vector<Property>& GetChildren() const { return m_children; }
    std::vector<Property>& GetChildren() { return m_children; }
    const Property& GetChild(size_t index) const;
    Property& GetChild(size_t index);
    const Property& operator[](size_t index) const { return GetChild(index); }
    Property& operator[](size_t index) { return GetChild(index); }
    // Throws PropertyNotFound when missing.
    const Property& operator[](const std::string& name) const;
    Property& operator[](const std::string& name);
    const Property& GetChild(const std::string& name) const { return (*this)[name]; }
    Property& GetChild(const std::string& name) { return (*this)[name]; }
    const Property* FindChild(const std::string& name) const;
    Property* FindChild(const std::string& name);
    bool ChildExists(const std::string& name) const { return FindChild(name) != nullptr; }
    bool ChildExistsByPath(const std::string& path) const { return FindChild(path) != nullptr; }

    // Appends a copy and returns it; a value property throws MethodIsNotApplicable.
    Property& Add(const Property& child);
    // Replaces the first child of the child's name, or appends it.
    Property& SetChild(const Property& child);
    Property& SetChild(const std::string& name, const Property& child);
    // Removes every child of that name; returns how many went.
    size_t RemoveChild(const std::string& name);
    void RemoveChildAt(size_t index);
    void ClearChildren();

    // Sets the first child of that name to the value, creating it when missing.
    template <class T>
    Property& SetChildT(const std::string& name, const T& value);
    // Appends a new child even when one of that name exists.
    template <class T>
    Property& CreateChildT(const std::string& name, const T& value);

    // Takes the other property's value and children; keeps this name.
    void CopyDataFrom(const Property& other);

    friend bool operator==(const Property& a, const Property& b);
    friend bool operator!=(const Property& a, const Property& b) { return !(a == b); }

private:
    using Value = std::variant<std::monostate, std::string, int64_t, bool, double, Ratio>;
    [[noreturn]] void ThrowNotApplicable(const char* method) const;
    void RequireNode(const char* method) const;

    std::string m_name;
    Value m_value;
    std::vector<Property> m_children;
    bool m_isArray = false;
};

template <class T>
Property& Property::SetChildT(const std::string& name, const T& value)
{
    RequireNode("SetChildT");
    for (Property& child : m_children) {
        if (child.m_name == name) {
            child = value;
            return child;
        }
    }
    m_children.emplace_back(name, value);
    return m_children.back();
}

template <class T>
Property& Property::CreateChildT(const std::string& name, const T& value)
{
    RequireNode("CreateChildT");
    m_children.emplace_back(name, value);
    return m_children.back();
}

} // namespace Core
} // namespace Brenic
