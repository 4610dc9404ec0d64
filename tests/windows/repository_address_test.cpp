#include "windows/repository_address.h"

#include <gtest/gtest.h>

namespace {

TEST(RepositoryAddress, OnlyAnHttpsPageOfOwnerAndName) {
    const auto page = RepositoryAddress::parse("https://github.com/kestrin-app/brightwell");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->host, "github.com");
    EXPECT_EQ(page->owner, "kestrin-app");
    EXPECT_EQ(page->name, "brightwell");
    EXPECT_EQ(page->withoutScheme(), "github.com/kestrin-app/brightwell");
    EXPECT_EQ(page->url.toString(), "https://github.com/kestrin-app/brightwell");

    const auto trailing = RepositoryAddress::parse("https://code.example.org/ivo/kestrin.git/");
    ASSERT_TRUE(trailing);
    EXPECT_EQ(trailing->name, "kestrin");

    for (const char* refused : {
             "http://github.com/kestrin-app/brightwell",
             "javascript:alert(1)",
             "file:///etc/passwd",
             "https://github.com/kestrin-app",
             "https://github.com/kestrin-app/brightwell/issues",
             "https://user:secret@github.com/kestrin-app/brightwell",
             "https://github.com/kestrin-app/brightwell?tab=readme",
             "https://github.com/kestrin-app/brightwell#top",
             "https://github.com:8443/kestrin-app/brightwell",
             "https://github.com/../brightwell",
             "https:///kestrin-app/brightwell",
             "",
         }) {
        EXPECT_FALSE(RepositoryAddress::parse(refused)) << refused;
    }
}

TEST(RepositoryAddress, TheBuildsAddressIsOne) {
    EXPECT_TRUE(RepositoryAddress::configured().has_value())
        << "the build setting is checked when configuring";
}

}  // namespace
