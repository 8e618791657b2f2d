// The suite's own listing (what CTest and a failing run print): every parameterised test
// shows a readable name and parameter, never a dump of the parameter's bytes.
#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(TestListing, ParametersPrintReadably) {
    std::string self = std::filesystem::canonical("/proc/self/exe").string();
    FILE* pipe = popen(("'" + self + "' --gtest_list_tests").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) listing.append(buffer.data(), n);
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_NE(listing.find("TestListing."), std::string::npos);
    for (std::size_t at = 0, end; at < listing.size(); at = end + 1) {
        end = listing.find('\n', at);
        if (end == std::string::npos) end = listing.size();
        std::string line = listing.substr(at, end - at);
        EXPECT_EQ(line.find("-byte object"), std::string::npos) << line.substr(0, 120);
        EXPECT_LE(line.size(), 160u) << line.substr(0, 120);
    }
}

}  // namespace
