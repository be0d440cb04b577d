// ByteReader: CSV records, lines and key=value lines out of a byte buffer.

#include "localization/byte_reader.h"

#include "engine/core/log.h"
#include "localization/text_resource.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using Orvale::Utilities::AsBytes;
using Orvale::Utilities::ByteReader;
using Orvale::Utilities::StringMap;
using Records = std::vector<std::vector<std::string>>;

namespace {

// Silences the echo and empties the log capture before each test, so that a test can count the
// error messages its own reads caused.
class ByteReaderTest : public ::testing::Test {
protected:
    ByteReaderTest() {
        Engine::Log::SetEchoToStderr(false);
        Engine::Log::ClearCapture();
    }
    // Counts only error-level messages that carry the reader's prefix, so other log output doesn't
    // disturb the totals. The count runs from the last ClearCapture, not from the last call.
    static int Errors() {
        return Engine::Log::CountContaining(Engine::LogLevel::Error, "[OrvaleUtilities] [Localization] ");
    }
};

// Every record ReadCSV gives until it returns none.
Records ReadAll(std::string_view bytes) {
    ByteReader reader(AsBytes(bytes));
    Records records;
    // The pointer leads to a list that the next ReadCSV fills again, so each record is copied
    // before the loop reads on.
    while (const std::vector<std::string>* cells = reader.ReadCSV())
        records.push_back(*cells);
    return records;
}

// Flattens records into one text, such as [a|b][c], so that a failed comparison prints both sides
// readably. A record with one empty cell shows as [] and no record at all as an empty text, which
// keeps the two apart. Cells are not escaped.
std::string Show(const Records& records) {
    std::string out;
    for (const auto& r : records) {
        out += "[";
        for (std::size_t i = 0; i < r.size(); ++i)
            out += (i ? "|" : "") + r[i];
        out += "]";
    }
    return out;
}

// A row that leaves out errors expects 0, so it also asserts that the input is read without a
// complaint. The input is built from a plain literal and would end at a NUL byte.
struct CsvCase {
    const char* behaviour;
    std::string_view input;
    Records records;
    int errors = 0; // messages on the log about malformed records
};

// Some rows depart from usual CSV reading on purpose. A final comma adds no cell, so a lone comma
// gives one empty cell and not two. Between records CR LF looks like LF because blank lines are
// skipped, but inside quotes the CR and the LF each end a line, and two joins give two line feeds.
// Skipping at a record's start stops at a space, so the tab after it in the last record of the
// control-byte row is kept. Three quotes are an opening one and an escaped pair, so the cell never
// closes and its record is dropped with one error.
const CsvCase kCsvCases[] = {
    {"cells are separated by commas", "a,b,c", {{"a", "b", "c"}}},
    {"an empty cell between commas stays", "a,,b", {{"a", "", "b"}}},
    {"a leading comma gives an empty first cell", ",a", {{"", "a"}}},
    {"a final comma gives no empty last cell", "HELLO,Ciao,", {{"HELLO", "Ciao"}}},
    {"a lone comma gives one empty cell", ",", {{""}}},
    {"white space around cells is kept", "a , b", {{"a ", " b"}}},
    {"a quoted cell keeps its comma", "K,\"a, b\",c", {{"K", "a, b", "c"}}},
    {"two double quotes in a quoted cell are one",
     "K,\"say \"\"hi\"\" now\",x",
     {{"K", "say \"hi\" now", "x"}}},
    {"a quote as the line's last character ends the record at once",
     "K,\"say \"\"hi\"\"\"",
     {{"K", "say \"hi\""}}},
    {"quoted cells one after another", "\"a\",\"b\"", {{"a", "b"}}},
    {"an empty quoted cell", "\"\",x", {{"", "x"}}},
    {"a lone pair of quotes is one empty cell", "\"\"", {{""}}},
    {"a quote opening mid-cell drops what the cell held before it", "ab\"cd\",e", {{"cd", "e"}}},
    {"an opening quote at the very end gives no cell", "a,\"", {{"a"}}},
    {"text after a closing quote: the cell start stays at the quote, so the text comes again",
     "\"ab\"cd,e",
     {{"ab", "ab\"cd", "e"}},
     1},
    {"a backslash-n in an unquoted cell is a line feed", "K,line1\\nline2", {{"K", "line1\nline2"}}},
    {"a backslash-n in a quoted cell is a line feed", "K,\"a\\nb\",c", {{"K", "a\nb", "c"}}},
    {"a backslash before another letter stays", "K,a\\tb", {{"K", "a\\tb"}}},
    {"a quoted cell spans physical lines, joined with one line feed",
     "K,\"first\nsecond\",x\nL,y",
     {{"K", "first\nsecond", "x"}, {"L", "y"}}},
    {"a blank line inside a quoted cell is an empty line of the text", "K,\"a\n\nb\"", {{"K", "a\n\nb"}}},
    {"a doubled quote at the end of a line keeps the cell open", "K,\"ab\"\"\ncd\"", {{"K", "ab\"\ncd"}}},
    {"a backslash-n on a continuation line is a line feed too", "K,\"a\nb\\nc\"", {{"K", "a\nb\nc"}}},
    {"CR LF line ends give the same records as LF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
    {"a CR alone ends a line", "a,b\rc,d", {{"a", "b"}, {"c", "d"}}},
    {"a CR LF inside a quoted cell reads as two line ends",
     "K,\"a\r\nb\"\r\nL,c",
     {{"K", "a\n\nb"}, {"L", "c"}}},
    {"blank lines between records are skipped", "a,b\n\n\r\n\nc,d\n\n", {{"a", "b"}, {"c", "d"}}},
    {"control bytes at the start of a record are skipped", "\t\x01x,y\n \tz", {{"x", "y"}, {" \tz"}}},
    {"a byte-order mark lands in cell 0", "\xEF\xBB\xBFKEY,IT", {{"\xEF\xBB\xBFKEY", "IT"}}},
    {"a record of one cell is returned as it is", "onlyone", {{"onlyone"}}},
    {"bytes that are not UTF-8 become U+FFFD", "K,\xFF\xC3(", {{"K", "\xEF\xBF\xBD\xEF\xBF\xBD("}}},
    {"UTF-8 texts are kept",
     "K,\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7,\xC3\xA9t\xC3\xA9",
     {{"K", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "\xC3\xA9t\xC3\xA9"}}},
    {"long cells cross the reader's eight-byte steps",
     "a-long-key-of-many-bytes,\"a text, with a comma and \"\"quotes\"\" in it\",tail-cell-beyond",
     {{"a-long-key-of-many-bytes", "a text, with a comma and \"quotes\" in it", "tail-cell-beyond"}}},
    {"no data gives no record", "", {}},
    {"only line ends give no record", "\n\r\n\r", {}},
    {"a quoted cell still open at the end of the data drops its record",
     "a,b\nK,\"open\nmore",
     {{"a", "b"}},
     1},
    {"three quotes leave the cell open", "\"\"\"", {}, 1},
};

TEST_F(ByteReaderTest, ReadCsvRecordsFollowTheReadingRules) {
    for (const CsvCase& c : kCsvCases) {
        // The capture is emptied for each row, or the errors of earlier rows would be added to
        // this one's count.
        Engine::Log::ClearCapture();
        EXPECT_EQ(Show(ReadAll(c.input)), Show(c.records)) << c.behaviour;
        EXPECT_EQ(Errors(), c.errors) << c.behaviour;
    }
}

// The list behind the returned pointer is shared by all readers, not owned by one. A caller has to
// copy the cells it needs before any reader reads again, and a read that finds no record empties
// the list as well.
TEST_F(ByteReaderTest, ReadCsvReusesOneListForEveryReader) {
    const std::string first = "a,b,c\n";
    const std::string second = "x\n";
    ByteReader one(AsBytes(first));
    ByteReader two(AsBytes(second));
    const std::vector<std::string>* a = one.ReadCSV();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->size(), 3u);
    const std::vector<std::string>* b = two.ReadCSV();
    // The same address, not just equal contents: the second reader has written over the three
    // cells that the first one returned.
    EXPECT_EQ(a, b);
    EXPECT_EQ(*b, std::vector<std::string>{"x"}); // the first reader's record is gone
    EXPECT_EQ(one.ReadCSV(), nullptr);
    EXPECT_TRUE(b->empty()) << "the list is cleared when there is no record";
}

// A reader built from no bytes is a valid object: each kind of read gives its own form of nothing,
// a null pointer, an empty optional or an empty map.
TEST_F(ByteReaderTest, AReaderWithoutBytesReadsNothing) {
    ByteReader reader(std::nullopt);
    EXPECT_FALSE(reader.canRead());
    EXPECT_EQ(reader.ReadCSV(), nullptr);
    EXPECT_EQ(reader.ReadLine(), std::nullopt);
    EXPECT_EQ(reader.ReadLine(false), std::nullopt);
    EXPECT_TRUE(reader.ReadDictionary().empty());
}

// ---- The public CSV suite --------------------------------------------------------------------

std::string ReadFile(const std::filesystem::path& file) {
    // Binary mode keeps CR and LF bytes as they are, which the line-end cases depend on. A file
    // that can't be opened gives an empty string and no error here.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const std::filesystem::path kSuite =
    std::filesystem::path(ORVALE_SOURCE_DIR) / "tests/localization/csv-suite";

// [header] + rows, built from a case's JSON (an array of objects keyed by the header in column order).
Records StandardRecords(const std::filesystem::path& json) {
    // The ordered variant keeps the keys as the file lists them; the plain json type sorts them by
    // name and would shuffle the columns.
    const auto rows = nlohmann::ordered_json::parse(ReadFile(json));
    Records records;
    for (const auto& row : rows) {
        // The header comes from the first object's keys and is added once: [{"a":"1","b":"2"}]
        // becomes [a|b][1|2]. An empty array gives no records, not even a header. Values must be
        // JSON strings, since get throws on other types.
        if (records.empty()) {
            records.emplace_back();
            for (const auto& item : row.items())
                records.back().push_back(item.key());
        }
        records.emplace_back();
        for (const auto& item : row.items())
            records.back().push_back(item.value().get<std::string>());
    }
    return records;
}

// The name is a path below kSuite without its extension. It has to contain the folder name csvs,
// which the test swaps for json to find the expected records.
struct SuiteCase {
    const char* name;
    // Where our rules differ from the standard reading: record, cell and our text.
    struct Difference {
        // Counted from 0 with the header as record 0, so {2, 0, ...} replaces the first cell of
        // the second data row.
        std::size_t record;
        std::size_t cell;
        std::string text;
    };
    std::vector<Difference> differences;
};

// An empty list of differences means that the reader must agree with the suite's JSON in every
// cell.
const SuiteCase kSuiteCases[] = {
    {"csvs/comma_in_quotes", {}},
    {"csvs/empty", {}},
    {"csvs/empty_crlf", {}},
    {"csvs/escaped_quotes", {}},
    {"csvs/json", {}},
    {"csvs/newlines", {}},
    // The CR ends the line and the LF after it is an empty continuation line: two joins, two LFs.
    {"csvs/newlines_crlf", {{2, 0, "Once upon \n\na time"}}},
    {"csvs/quotes_and_newlines", {}},
    {"csvs/simple", {}},
    {"csvs/simple_crlf", {}},
    {"csvs/utf8", {}},
    // The CR is a line end, and the join adds an LF.
    {"unmerged/csvs/newlines_cr", {{2, 0, "Once upon \na time"}}},
};

TEST_F(ByteReaderTest, PublicSuiteReadsAsTheStandardExceptWhereOurRulesDiffer) {
    for (const SuiteCase& c : kSuiteCases) {
        const std::filesystem::path csv = kSuite / (std::string(c.name) + ".csv");
        std::string json = (kSuite / c.name).string();
        // Searching from the end finds the folder in the case's own name, even if the path to the
        // sources holds the same letters: unmerged/csvs/newlines_cr becomes
        // unmerged/json/newlines_cr. Without a match, replace would throw.
        json.replace(json.rfind("csvs"), 4, "json");
        // ReadFile would turn a missing file into empty text, so its absence is reported here by
        // name; the failed assertion also ends the loop.
        ASSERT_TRUE(std::filesystem::exists(csv)) << csv;
        Records expected = StandardRecords(json + ".json");
        // The checked access throws if an index no longer fits the suite's data, instead of
        // writing outside the records.
        for (const auto& d : c.differences)
            expected.at(d.record).at(d.cell) = d.text;
        // The temporary text from ReadFile lives until the full expression ends, and ReadAll
        // returns copies, so nothing refers to the bytes afterwards.
        EXPECT_EQ(Show(ReadAll(ReadFile(csv))), Show(expected)) << c.name;
    }
}

TEST_F(ByteReaderTest, PublicSuiteBareQuoteInsideAnUnquotedCell) {
    // Its JSON is not an array and names another phone number, so the expectation is our own: the
    // first quote opens a cell and drops "37?36'37.8", the second closes it without a comma, and the
    // next comma cuts from the opening quote again.
    const std::string fffd = "\xEF\xBF\xBD";
    // The data row has five cells against four in the header, because the coordinate is cut twice:
    // once at the closing quote, and once at the comma with the quote and the W included.
    const Records expected = {
        {"Contact Phone Number", "Location Coordinates", "Cities", "Counties"},
        {"2095257564", "N 121" + fffd + "2'17.9", "N 121" + fffd + "2'17.9\"W", "Modesto", "Stanislaus"},
    };
    EXPECT_EQ(Show(ReadAll(ReadFile(kSuite / "csvs/location_coordinates.csv"))), Show(expected));
    EXPECT_EQ(Errors(), 1) << "text after a closing quote is reported";
}

// ---- Lines ------------------------------------------------------------------------------------

struct LineCase {
    // The expected reads include the one that returns none, so a row also fixes where the data
    // ends.
    const char* behaviour;
    std::string_view input;
    bool skipEmptyLines;
    std::vector<std::optional<std::string>> lines; // successive reads, ending with none
};

// Literals are split before a b because a hex escape takes in all hex digits that follow it. The
// number of U+FFFD depends on how far a sequence is valid: E2 82 is a proper beginning that was
// cut short and counts once, while in ED A0 80 and C0 AF no byte can go with the one before it, so
// each byte is replaced.
const LineCase kLineCases[] = {
    {"skipping: a CR LF pair is one line end", "a\r\nb", true, {"a", "b", std::nullopt}},
    {"not skipping: the LF after a CR is an empty line", "a\r\nb", false, {"a", "", "b", std::nullopt}},
    {"skipping passes over every control byte", "\t\x01\x1Fx\n\n", true, {"x", std::nullopt}},
    {"not skipping: a tab starts the line", "\tx", false, {"\tx", std::nullopt}},
    {"a final line end leaves nothing to read", "a\n", false, {"a", std::nullopt}},
    {"a line keeps its backslash-n", "x\\ny", true, {"x\\ny", std::nullopt}},
    {"bytes that are not UTF-8 become U+FFFD",
     "a\x80"
     "b",
     true,
     {"a\xEF\xBF\xBD"
      "b",
      std::nullopt}},
    {"a surrogate and an overlong form are not UTF-8",
     "\xED\xA0\x80|\xC0\xAF",
     true,
     {"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD", std::nullopt}},
    {"a truncated sequence is one U+FFFD", "\xE2\x82", true, {"\xEF\xBF\xBD", std::nullopt}},
    {"empty data", "", true, {std::nullopt}},
};

TEST_F(ByteReaderTest, ReadLineEndsAtCrOrLf) {
    for (const LineCase& c : kLineCases) {
        ByteReader reader(AsBytes(c.input));
        for (std::size_t k = 0; k < c.lines.size(); ++k)
            EXPECT_EQ(reader.ReadLine(c.skipEmptyLines), c.lines[k]) << c.behaviour << ", read " << k;
        // The read that found nothing must also have used up what it skipped, such as the second
        // line feed after x in the control-byte row.
        EXPECT_FALSE(reader.canRead()) << c.behaviour;
    }
}

// The arguments are a start and a byte count, not an end, and not characters: the é takes bytes 1
// and 2. A range that splits a character only gives U+FFFD, without an error.
TEST_F(ByteReaderTest, ReadLineOfARangeDecodesIt) {
    const std::string bytes = "h\xC3\xA9llo";
    EXPECT_EQ(ByteReader::ReadLine(AsBytes(bytes), 1, 2), "\xC3\xA9");
    EXPECT_EQ(ByteReader::ReadLine(AsBytes(bytes), 1, 1), "\xEF\xBF\xBD") << "half a sequence";
    EXPECT_EQ(Errors(), 0);
    // The buffer has 6 bytes, so 10 from offset 4 is cut to the last two. The range from -3 ends
    // before the buffer starts and leaves nothing. Each cut is logged, which makes the two errors
    // below.
    EXPECT_EQ(ByteReader::ReadLine(AsBytes(bytes), 4, 10), "lo") << "cut to the buffer";
    EXPECT_EQ(ByteReader::ReadLine(AsBytes(bytes), -3, 2), "") << "cut to the buffer";
    EXPECT_EQ(Errors(), 2);
}

// ---- Key=value lines --------------------------------------------------------------------------

struct DictionaryCase {
    const char* behaviour;
    std::string_view input;
    std::vector<std::pair<std::string, std::string>> entries;
};

// The rows fix the order of the steps: tests come before trimming. A line is a comment only if //
// is its very first text. An empty value, as in a=, drops the line, but a value of one space
// passes the test and is trimmed to an empty text afterwards. A key of one space becomes the empty
// key in the same way, while the empty piece before the first = in =a=b is passed over.
const DictionaryCase kDictionaryCases[] = {
    {"one entry per line", "a=b\nc=d", {{"a", "b"}, {"c", "d"}}},
    {"key and value are trimmed", "  key  =  some value \t", {{"key", "some value"}}},
    {"Unicode white space is trimmed too", "k=\xC2\xA0v\xE3\x80\x80", {{"k", "v"}}},
    {"a line beginning with // is a comment", "// note=x\nk=v", {{"k", "v"}}},
    {"a // after a space is no comment", " // k=v", {{"// k", "v"}}},
    {"everything after the first = is the value", "a==b", {{"a", "=b"}}},
    {"empty pieces before the key are dropped", "=a=b", {{"a", "b"}}},
    {"a line without a value is skipped", "a=\nb", {}},
    {"a value of white space is the empty text", "a= ", {{"a", ""}}},
    {"a key of white space is the empty key", " =v", {{"", "v"}}},
    {"a backslash-n in the value is a line feed", "k=line1\\nline2", {{"k", "line1\nline2"}}},
    {"a backslash-n in the key stays", "k\\n=v", {{"k\\n", "v"}}},
    {"a later line wins", "k=1\nk=2", {{"k", "2"}}},
    {"CR LF line ends", "k=v\r\nm=w\r\n", {{"k", "v"}, {"m", "w"}}},
};

TEST_F(ByteReaderTest, ReadDictionaryReadsKeyValueLines) {
    for (const DictionaryCase& c : kDictionaryCases) {
        ByteReader reader(AsBytes(c.input));
        // The whole map is compared, so an entry too many fails as surely as a missing one. For a
        // repeated key the row lists only the entry that wins.
        StringMap expected(c.entries.begin(), c.entries.end());
        EXPECT_EQ(reader.ReadDictionary(), expected) << c.behaviour;
    }
}

// ---- Sources ----------------------------------------------------------------------------------

TEST_F(ByteReaderTest, OpenReadsAWholeFileAndTextResourcesShareTheirBytes) {
    // The process id in the name keeps test runs at the same time from using each other's file.
    const auto file =
        std::filesystem::temp_directory_path() / ("orvale-byte-reader-" + std::to_string(getpid()) + ".csv");
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before Open reads them.
    std::ofstream(file, std::ios::binary) << "a,b\nc,d";
    std::optional<ByteReader> opened = ByteReader::Open(file);
    // The file is removed before the first record is read, so both records must come from what the
    // reader already holds and not from the path.
    std::filesystem::remove(file);
    ASSERT_TRUE(opened);
    ByteReader copy = *opened; // copies share the file's bytes
    // Destroying the first reader must leave the copy usable; the two reads below run on the copy
    // alone.
    opened.reset();
    EXPECT_EQ(*copy.ReadCSV(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*copy.ReadCSV(), (std::vector<std::string>{"c", "d"}));
    // The path is gone by now, and opening it gives an empty optional instead of a reader without
    // data.
    EXPECT_FALSE(ByteReader::Open(file));

    const Orvale::Utilities::TextResource resource{"German", "HELLO = Hallo"};
    // A resource can be handed over directly; its text is read as bytes, and its name takes no
    // part in the result.
    ByteReader reader(resource);
    EXPECT_EQ(reader.ReadDictionary(), (StringMap{{"HELLO", "Hallo"}}));
}

} // namespace
