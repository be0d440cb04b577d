// Libraries opened at first use: the first name that loads wins, and a missing library or function
// is an error the caller can report, never a crash.

#include "engine/core/shared_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace Engine;

TEST(SharedLibraryTest, OpensTheFirstNameThatLoadsAndBindsItsFunctions)
{
    // The first name cannot be loaded, so Open moves on to the second, and name() reports the one
    // that was opened.
    auto library = SharedLibrary::Open({"liborvale-no-such-library.so.9", "libm.so.6"});
    ASSERT_TRUE(library.ok()) << library.error();
    EXPECT_EQ(library.value().name(), "libm.so.6");

    // The pointer's type supplies the signature. A C symbol carries no type, so a wrong
    // declaration here would not be noticed when binding.
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(library.value().Bind(cosine, "cos"));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    // Moving hands over the open library: the source then reports closed, and the new owner can
    // still bind.
    SharedLibrary moved = std::move(library.value());
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_FALSE(library.value().IsOpen());
    EXPECT_TRUE(moved.Bind(cosine, "cos"));
}

TEST(SharedLibraryTest, MissingLibrariesAndFunctionsAreReportedErrors)
{
    auto missing = SharedLibrary::Open({"liborvale-no-such-library.so.9", "liborvale-nor-this.so.1"});
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("liborvale-nor-this.so.1"), std::string::npos) << missing.error();
    // An empty list is a failure too, as there is no name left to open.
    EXPECT_FALSE(SharedLibrary::Open({}).ok());

    auto library = SharedLibrary::Open({"libm.so.6"});
    ASSERT_TRUE(library.ok());
    std::string why;
    void (*absent)() = nullptr;
    EXPECT_FALSE(library.value().Bind(absent, "orvale_no_such_function", &why));
    EXPECT_EQ(absent, nullptr);
    EXPECT_NE(why.find("orvale_no_such_function"), std::string::npos);

    // A default-constructed library is closed, and a lookup in it gives null.
    SharedLibrary closed;
    EXPECT_EQ(closed.Find("cos", &why), nullptr);
}

TEST(SharedLibraryTest, NamesFromAListAndEveryMissingFunctionInOneLine)
{
    const std::vector<std::string> names{"liborvale-no-such-library.so.9", "libm.so.6"};
    auto library = SharedLibrary::Open(std::span<const std::string>(names));
    ASSERT_TRUE(library.ok()) << library.error();
    double (*cosine)(double) = nullptr;
    void (*absent)() = nullptr;
    std::string missing;
    // Passing a string itself, not its address, selects the form that collects names. A caller can
    // bind a whole table and test once at the end: "cos" adds nothing, and the two absent names
    // are joined by a comma and a space.
    library.value().Bind(cosine, "cos", missing);
    library.value().Bind(absent, "orvale_first_absent", missing);
    library.value().Bind(absent, "orvale_second_absent", missing);
    EXPECT_NE(cosine, nullptr);
    EXPECT_EQ(missing, "orvale_first_absent, orvale_second_absent");
}

} // namespace
