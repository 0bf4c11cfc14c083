/*
 * Checks Property as a tree of named, typed values: adding and replacing children, reaching them
 * by name or slash-separated path, and assigning through the reference a lookup gives. Misused
 * calls must throw exceptions that carry the property's name and type, the method and a call
 * stack. The last test covers AddStack, which returns an exception of the type it was given with
 * text added behind the message.
 */
#include "core/CallStack.h"
#include "core/Property.h"

#include <boost/exception/diagnostic_information.hpp>
#include <gtest/gtest.h>

using namespace Brenic;
using Core::Property;

TEST(Property, SetChildTReplacesFirstMatchAndCreatesWhenMissing)
{
    Property root("root");
    root.CreateChildT<std::string>("a", "one");
    root.CreateChildT<std::string>("a", "two");
    EXPECT_EQ(root.Count(), 2u);

    root.SetChildT<std::string>("a", "changed");
    EXPECT_EQ(root.GetChild(0).GetString(), "changed");
    EXPECT_EQ(root.GetChild(1).GetString(), "two");

    root.SetChildT<long long>("n", 1LL << 62);
    root.SetChildT<bool>("b", true);
    root.SetChildT<double>("d", 0.5);
    EXPECT_EQ(root["n"].GetInt64(), 1LL << 62);
    EXPECT_TRUE(root["b"].GetBool());
    EXPECT_DOUBLE_EQ(root["d"].GetDouble(), 0.5);
    // The two children named "a" plus "n", "b" and "d": replacing "a" added none.
    EXPECT_EQ(root.Count(), 5u);
}

TEST(Property, ChildOperationsOnValuesThrowWithDiagnostics)
{
    Property value("title", std::string("x"));
    // Caught by hand because the details attached to the exception are examined, not just its
    // type.
    try {
        value.SetChildT<long long>("a", 1);
        FAIL() << "expected MethodIsNotApplicable";
    } catch (const Core::MethodIsNotApplicable& e) {
        const std::string info = boost::diagnostic_information(e);
        EXPECT_NE(info.find("title"), std::string::npos);
        EXPECT_NE(info.find("SetChildT"), std::string::npos);
        ASSERT_NE(boost::get_error_info<Core::PropertyException::TagPropertyType>(e), nullptr);
        EXPECT_EQ(*boost::get_error_info<Core::PropertyException::TagPropertyType>(e), Core::PROPERTY_TYPE_STRING);
        EXPECT_NE(boost::get_error_info<Core::TagCallStack>(e), nullptr);
    }
    EXPECT_THROW(value.CreateChildT<bool>("a", true), Core::MethodIsNotApplicable);
    // The refused calls must leave the value as it was.
    EXPECT_EQ(value.GetString(), "x");
    EXPECT_THROW(value.GetInt64(), Core::MethodIsNotApplicable);
}

TEST(Property, PathsWalkNamedChildren)
{
    Property root("stream");
    Property meta("metadata");
    meta.SetChildT<long long>("rotate", 90);
    root.Add(meta);
    EXPECT_TRUE(root.ChildExistsByPath("metadata/rotate"));
    EXPECT_EQ(root["metadata/rotate"].GetInt64(), 90);
    EXPECT_FALSE(root.ChildExistsByPath("metadata/missing"));
    EXPECT_THROW(root["nothing"], Core::PropertyNotFound);
}

TEST(Property, AssignmentChangesTypeAndEqualityIsDeep)
{
    Property a("a");
    a.SetChildT<long long>("x", 1);
    Property b = a;
    EXPECT_EQ(a, b);
    // If the copy shared its children with the original, this would change both and they would
    // stay equal.
    b["x"] = 2LL;
    EXPECT_NE(a, b);
    b["x"] = std::string("two");
    EXPECT_TRUE(b["x"].IsString());
    Property r("fps", Core::Ratio{30000, 1001});
    // 30000 / 1001 is about 29.97003.
    EXPECT_NEAR(r.GetDouble(), 29.97, 0.01);
}

TEST(AddStack, KeepsTypeAndPrefixesCause)
{
    const std::invalid_argument e = AddStack(std::invalid_argument("x"));
    const std::string what = e.what();
    ASSERT_GE(what.size(), 2u);
    EXPECT_EQ(what.substr(0, 2), "x\n");
    EXPECT_GT(what.size(), 3u);
}
