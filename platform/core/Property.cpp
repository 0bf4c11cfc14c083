/*
 * Implements a tree of named properties, each holding either one value in the variant m_value or,
 * at variant index 0, a list of children. Assigning a value drops the children and the array flag,
 * while Add and SetChild refuse a property that holds a value. Getters convert between a few types
 * and otherwise throw through ThrowNotApplicable. Lookups return references or pointers into
 * m_children, so a later change to that list can leave them pointing elsewhere.
 */
#include "core/Property.h"

#include "core/CallStack.h"

#include <algorithm>
#include <boost/throw_exception.hpp>

namespace Brenic {
namespace Core {

Property Property::MakeEmpty(std::string name)
{
    return Property(std::move(name));
}

PropertyTypes Property::GetType() const
{
    // The cases follow the order of the variant's alternatives, so a change there must be matched
    // here.
    switch (m_value.index()) {
    case 1: return PROPERTY_TYPE_STRING;
    case 2: return PROPERTY_TYPE_INT64;
    case 3: return PROPERTY_TYPE_BOOL;
    case 4: return PROPERTY_TYPE_DOUBLE;
    case 5: return PROPERTY_TYPE_RATIO;
    default: return PROPERTY_TYPE_NODE;
    }
}

bool Property::IsEmpty() const
{
    // An empty string is still a value, so a property holding one is not empty. The array flag
    // plays no part.
    return m_value.index() == 0 && m_children.empty();
}

void Property::SetArrayType(bool isArray)
{
    RequireNode("SetArrayType");
    m_isArray = isArray;
}

// Getters end in this call without a return of their own, so it must always throw.
void Property::ThrowNotApplicable(const char* method) const
{
    BOOST_THROW_EXCEPTION(MethodIsNotApplicable(std::string(method) + " is not applicable to property \"" + m_name + "\"")
                          << PropertyException::TagPropertyName(m_name)
                          << PropertyException::TagPropertyType(int(GetType()))
                          << PropertyException::TagMethodName(method)
                          << TagCallStack(GetCallStack()));
}

void Property::RequireNode(const char* method) const
{
    if (GetType() != PROPERTY_TYPE_NODE)
        ThrowNotApplicable(method);
}

const std::string& Property::GetString() const
{
    if (auto v = std::get_if<std::string>(&m_value))
        return *v;
    ThrowNotApplicable("GetString");
}

int64_t Property::GetInt64() const
{
    if (auto v = std::get_if<int64_t>(&m_value))
        return *v;
    // A bool reads as 1 or 0. Doubles and ratios throw here, so no fraction is lost silently.
    if (auto v = std::get_if<bool>(&m_value))
        return *v ? 1 : 0;
    ThrowNotApplicable("GetInt64");
}

bool Property::GetBool() const
{
    if (auto v = std::get_if<bool>(&m_value))
        return *v;
    if (auto v = std::get_if<int64_t>(&m_value))
        return *v != 0;
    ThrowNotApplicable("GetBool");
}

double Property::GetDouble() const
{
    if (auto v = std::get_if<double>(&m_value))
        return *v;
    // Integers beyond 2^53 may be rounded by this conversion.
    if (auto v = std::get_if<int64_t>(&m_value))
        return double(*v);
    if (auto v = std::get_if<Ratio>(&m_value))
        return v->ToDouble();
    ThrowNotApplicable("GetDouble");
}

Ratio Property::GetRatio() const
{
    if (auto v = std::get_if<Ratio>(&m_value))
        return *v;
    if (auto v = std::get_if<int64_t>(&m_value))
        return Ratio{*v, 1};
    ThrowNotApplicable("GetRatio");
}

// These assignments keep the name and replace the rest, so that a value is not left with children
// from its time as a node.
Property& Property::operator=(const std::string& v) { m_children.clear(); m_isArray = false; m_value = v; return *this; }
Property& Property::operator=(long long v) { m_children.clear(); m_isArray = false; m_value = int64_t(v); return *this; }
Property& Property::operator=(bool v) { m_children.clear(); m_isArray = false; m_value = v; return *this; }
Property& Property::operator=(double v) { m_children.clear(); m_isArray = false; m_value = v; return *this; }
Property& Property::operator=(Ratio v) { m_children.clear(); m_isArray = false; m_value = v; return *this; }

const Property& Property::GetChild(size_t index) const
{
    if (index >= m_children.size())
        BOOST_THROW_EXCEPTION(PropertyNotFound("child index " + std::to_string(index) + " out of range in \"" + m_name + "\"")
                              << PropertyException::TagPropertyName(m_name));
    return m_children[index];
}

Property& Property::GetChild(size_t index)
{
    return const_cast<Property&>(static_cast<const Property*>(this)->GetChild(index));
}

// Walks a path split at '/': "a/b" finds child "a" of this property, then "b" below it. Among
// children of the same name the first wins. An empty part is looked up like any other, so "a/"
// asks for a child of "a" with an empty name. A child whose own name contains '/' can't be reached
// this way.
const Property* Property::FindChild(const std::string& name) const
{
    const Property* current = this;
    size_t start = 0;
    while (current) {
        const size_t slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Property* found = nullptr;
        for (const Property& child : current->m_children) {
            if (child.m_name == part) {
                found = &child;
                break;
            }
        }
        if (!found || slash == std::string::npos)
            return found;
        current = found;
        start = slash + 1;
    }
    return nullptr;
}

Property* Property::FindChild(const std::string& name)
{
    return const_cast<Property*>(static_cast<const Property*>(this)->FindChild(name));
}

const Property& Property::operator[](const std::string& name) const
{
    if (const Property* p = FindChild(name))
        return *p;
    BOOST_THROW_EXCEPTION(PropertyNotFound("property \"" + m_name + "\" has no child \"" + name + "\"")
                          << PropertyException::TagPropertyName(m_name));
}

// Unlike the operator of std::map, this does not create a missing child but throws
// PropertyNotFound.
Property& Property::operator[](const std::string& name)
{
    return const_cast<Property&>(static_cast<const Property&>(*this)[name]);
}

// Does not look for an equal name, so children with the same name can build up; SetChild avoids
// that.
Property& Property::Add(const Property& child)
{
    RequireNode("Add");
    m_children.push_back(child);
    return m_children.back();
}

Property& Property::SetChild(const Property& child)
{
    RequireNode("SetChild");
    for (Property& existing : m_children) {
        if (existing.m_name == child.m_name) {
            // Replacing in place keeps the child's position. Only the first match is replaced;
            // later ones of that name stay.
            existing = child;
            return existing;
        }
    }
    m_children.push_back(child);
    return m_children.back();
}

Property& Property::SetChild(const std::string& name, const Property& child)
{
    // Renaming happens on a copy, since the caller's property must not change.
    Property copy = child;
    copy.m_name = name;
    return SetChild(copy);
}

// Compares direct children with the whole name, without splitting at '/', and removes all matches;
// returns how many went.
size_t Property::RemoveChild(const std::string& name)
{
    const size_t before = m_children.size();
    m_children.erase(std::remove_if(m_children.begin(), m_children.end(),
                                    [&](const Property& p) { return p.m_name == name; }),
                     m_children.end());
    return before - m_children.size();
}

void Property::RemoveChildAt(size_t index)
{
    // An index out of range is ignored here, whereas GetChild throws.
    if (index < m_children.size())
        m_children.erase(m_children.begin() + long(index));
}

void Property::ClearChildren()
{
    m_children.clear();
}

// Takes over everything but the name, so a property can receive another's content and keep its
// place under its own name.
void Property::CopyDataFrom(const Property& other)
{
    m_value = other.m_value;
    m_children = other.m_children;
    m_isArray = other.m_isArray;
}

bool operator==(const Property& a, const Property& b)
{
    // Children are compared recursively and in order. The type counts too: integer 1 and double
    // 1.0 are different variant alternatives and so unequal.
    return a.m_name == b.m_name && a.m_value == b.m_value && a.m_isArray == b.m_isArray && a.m_children == b.m_children;
}

} // namespace Core
} // namespace Brenic
