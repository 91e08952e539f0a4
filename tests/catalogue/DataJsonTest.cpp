// The catalogue document reader on whatever text a server sends: the fields it can use, defaults
// for the rest, no document for what is not one.
#include <gtest/gtest.h>

#include "catalogue/DataJson.h"

namespace {

// Feeds one text per case to the reader and compares the rows it returns with the expected ones.
// The table separates two results: no value for text that is not a JSON object from end to end,
// and a value for an object even if its list is missing, empty or of the wrong type. Inside a
// list, a field of the wrong type falls back to its default.
struct ReadCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string text;
    // Whether a value is expected at all; when false, datas is not looked at.
    bool document;
    // The values stand in the order id, url, icon, title, whatever order the JSON keys have.
    std::vector<Model> datas;
};

class DataJsonRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DataJsonRead, FillsWhatItCanAndDefaultsTheRest) {
    const ReadCase& c = GetParam();
    auto data = DataJson::FromJson(c.text);
    ASSERT_EQ(data.has_value(), c.document);
    if (data) {
        EXPECT_EQ(data->datas, c.datas);
    }
}

// Nested so deep that a reader recursing once per level could run out of stack. The brackets are
// balanced, so the text is valid and is expected to give a document with no rows.
const std::string kDeep = std::string(100000, '[') + std::string(100000, ']');

// Six objects with wrong types give six rows, but of five entries that are mostly no objects one
// row is left. An id has to be a whole number that fits: -2147483648 is kept, while 3.5, 1e3 and
// 99999999999 give 0. The NUL case passes its length, 11 + 1 + 2 = 14, as the text would otherwise
// stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Documents, DataJsonRead,
    ::testing::Values(
        ReadCase{"ThreeInOrder",
                 R"({"datas": [{"id": 7, "url": "https://a.test/7", "icon": "https://a.test/7.png", "title": "Seven"},
                               {"id": 2, "url": "u2", "icon": "i2", "title": "Two"},
                               {"id": 9, "url": "u9", "icon": "i9", "title": "Nine"}]})",
                 true,
                 {{7, "https://a.test/7", "https://a.test/7.png", "Seven"}, {2, "u2", "i2", "Two"}, {9, "u9", "i9", "Nine"}}},
        ReadCase{"EmptyList", R"({"datas": []})", true, {}},
        ReadCase{"NoList", R"({"games": [{"id": 1}]})", true, {}},
        ReadCase{"ListOfTheWrongType", R"({"datas": {"id": 1}})", true, {}},
        ReadCase{"ExtraKeysIgnored",
                 R"({"version": 3, "datas": [{"id": 1, "title": "A", "rating": 5, "tags": ["x"], "url": "u"}]})", true,
                 {{1, "u", "", "A"}}},
        ReadCase{"WrongTypesAreMissing",
                 R"({"datas": [{"id": "4", "url": 12, "icon": null, "title": ["T"]}, {"id": 3.5}, {"id": true},
                               {"id": 99999999999}, {"id": -2147483648}, {"id": 1e3}]})",
                 true, {{}, {}, {}, {}, {-2147483648, "", "", ""}, {}}},
        ReadCase{"EntriesThatAreNoObjectsSkipped", R"({"datas": [1, "two", null, [], {"title": "kept"}]})", true,
                 {{0, "", "", "kept"}}},
        ReadCase{"LastOfARepeatedKey", R"({"datas": [{"title": "first", "title": "second"}]})", true,
                 {{0, "", "", "second"}}},
        ReadCase{"EscapesAndUnicode", R"({"datas": [{"title": "Caf\u00e9 \"Lune\"\n"}]})", true,
                 {{0, "", "", "Caf\xC3\xA9 \"Lune\"\n"}}},
        ReadCase{"TopLevelArray", R"([{"datas": []}])", false, {}},
        ReadCase{"TopLevelNull", "null", false, {}},
        ReadCase{"Empty", "", false, {}},
        ReadCase{"Html", "<html><body>Service unavailable</body></html>", false, {}},
        ReadCase{"CutShort", R"({"datas": [{"id": 1, "title": "A)", false, {}},
        ReadCase{"TrailingGarbage", R"({"datas": []} extra)", false, {}},
        ReadCase{"NotUtf8", "{\"datas\": [{\"title\": \"\xff\xfe\"}]}", false, {}},
        ReadCase{"NulInside", std::string("{\"datas\": [\0]}", 14), false, {}},
        ReadCase{"DeeplyNested", "{\"datas\": " + kDeep + "}", true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
