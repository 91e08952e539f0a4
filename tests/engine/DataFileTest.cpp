#include "engine/DataFile.h"

#include <gtest/gtest.h>

#include "engine/backends/TempDir.h"

namespace {

// Files of every size near the limit come back byte for byte (a NUL inside included), and one byte
// over it is refused.
TEST(DataFile, ReadsWholeFilesUpToTheLimitAndRefusesLarger) {
    backend_tests::TempDir dir;
    constexpr std::size_t kLimit = 5000;
    for (std::size_t size : {std::size_t(0), std::size_t(1), kLimit - 1, kLimit, kLimit + 1}) {
        std::string content(size, 'x');
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i % 23);
        if (size > 2) content[size / 2] = '\0';
        const std::string path = dir.write("file-" + std::to_string(size), content);
        std::string error;
        auto text = engine::readDataFile(path, kLimit, error);
        if (size <= kLimit) {
            ASSERT_TRUE(text) << size << " bytes: " << error;
            EXPECT_EQ(*text, content) << size << " bytes";
        } else {
            EXPECT_FALSE(text) << size << " bytes";
            EXPECT_NE(error.find("5000"), std::string::npos) << error;
        }
    }
}

}  // namespace
