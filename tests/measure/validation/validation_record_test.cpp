// The validation record through the C interface: it passes on the built core, its items and checks
// read back as its texts show them, a missing folder of NIST sets fails those checks by name, and
// every argument that no call could take is refused without a write.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tolvuxu_measure.h"
#include "tolvuxu_measure.hpp"

namespace {

// Makes validation records through the library's C calls and tests them from outside: verdict,
// counts, items, checks, text and JSON. The free helper functions wrap the size-then-call protocol
// of the C structs, and a handle with this deleter owns the records that single tests make. One
// fixture makes a record once and shares it, read only, among the tests that need a passing run.
// The remaining tests make their own, because they need another folder, another caller or
// deliberately bad arguments. A helper that fails marks the test as failed but still returns, so
// callers that depend on its result assert on it themselves.
struct RecordFree {
  void operator()(tolvm_record* record) const { tolvm_record_free(record); }
};
using RecordHandle = std::unique_ptr<tolvm_record, RecordFree>;

// The init call comes first so that members this function does not name hold the library's
// defaults. The expectation is the non-fatal kind, since a fatal one cannot be used in a function
// that returns a value; if the call fails and leaves the pointer null, the handle is empty and its
// deleter never runs.
RecordHandle makeRecord(const char* nistFolder = nullptr, const char* caller = nullptr) {
  tolvm_validation_options options;
  tolvm_validation_options_init(&options);
  options.nist_folder = nistFolder;
  options.caller = caller;
  tolvm_record* record = nullptr;
  EXPECT_EQ(tolvm_validate(&options, &record), TOLVM_OK) << tolvm_last_error_message();
  return RecordHandle(record);
}

// The struct is zeroed and its size set before the call, because the library reads the size to
// learn how much it may write. A failed call is reported here, with the library's message, and not
// at the caller.
tolvm_record_item itemAt(const tolvm_record* record, size_t index) {
  tolvm_record_item item{};
  item.size = sizeof item;
  EXPECT_EQ(tolvm_record_item_at(record, index, &item), TOLVM_OK) << tolvm_last_error_message();
  return item;
}

tolvm_record_check checkAt(const tolvm_record* record, size_t index) {
  tolvm_record_check check{};
  check.size = sizeof check;
  EXPECT_EQ(tolvm_record_check_at(record, index, &check), TOLVM_OK) << tolvm_last_error_message();
  return check;
}

// Searches in record order and returns the first match. A missing key gives a readable marker,
// such as "(no item tool)", so the caller's comparison fails with the key in its message.
std::string itemValue(const tolvm_record* record, const std::string& key) {
  for (size_t i = 0; i < tolvm_record_item_count(record); ++i) {
    const tolvm_record_item item = itemAt(record, i);
    if (key == item.key) return item.value;
  }
  return "(no item " + key + ")";
}

// GoogleTest runs the suite set-up once before the first test and the tear-down once after the
// last, so validation runs once for these tests. They share the pointer and must not change or
// free the record.
class ValidationRecord : public ::testing::Test {
 protected:
  // Ownership leaves the handle here and passes to the static pointer; without release() the
  // record would be freed at the end of this statement. The tear-down frees it.
  static void SetUpTestSuite() { built_ = makeRecord().release(); }
  static void TearDownTestSuite() { tolvm_record_free(built_); }
  static tolvm_record* built_;
};
tolvm_record* ValidationRecord::built_ = nullptr;

TEST_F(ValidationRecord, PassesOnTheBuiltCoreAndNamesBothModules) {
  ASSERT_NE(built_, nullptr);
  EXPECT_EQ(tolvm_record_passed(built_), 1);
  EXPECT_EQ(tolvm_record_failure_count(built_), 0u);
  const size_t checks = tolvm_record_check_count(built_);
  // A floor, not an exact count: a record that held few or no checks could otherwise pass with
  // zero failures.
  EXPECT_GT(checks, 200u);
  const std::string n = std::to_string(checks);
  // With 240 checks, for instance, the summary must read "PASSED: 240 checks, 240 passed, 0
  // failed".
  EXPECT_EQ(std::string(tolvm_record_summary(built_)), "PASSED: " + n + " checks, " + n + " passed, 0 failed");

  // No caller named: the record names this library as what made it.
  EXPECT_EQ(itemValue(built_, "tool"), std::string("tolvuxu_measure ") + tolvm_version());
#if defined(_WIN32)
  const char* const core = "\\tolvuxu.dll";
  const std::string ending = std::string("\\tolvuxu_measure.dll (version ") + tolvm_version() + ")";
#else
  const char* const core = "/libtolvuxu.so.18";
  const std::string ending = std::string("/libtolvuxu_measure.so.1 (version ") + tolvm_version() + ")";
#endif
  EXPECT_NE(itemValue(built_, "library").find(core), std::string::npos) << itemValue(built_, "library");
  const std::string measure = itemValue(built_, "measurement_library");
  // Fatal, because the subtraction below is unsigned: a value shorter than the ending would wrap
  // to a huge start position, and compare() would throw.
  ASSERT_GE(measure.size(), ending.size()) << measure;
  EXPECT_EQ(measure.compare(measure.size() - ending.size(), ending.size(), ending), 0) << measure;
  // An absolute path: from the root, or from a drive.
#if defined(_WIN32)
  EXPECT_EQ(measure.compare(1, 2, ":\\"), 0) << measure;
#else
  EXPECT_EQ(measure[0], '/') << measure;
#endif
  EXPECT_EQ(std::string(tolvm_record_text(built_)).find("not found"), std::string::npos);
}

// The suites run on the platform's test stand-in, so the record must find its controls and refuse each
// allocating routine's requests; a lookup that missed them would leave the section a single note.
TEST_F(ValidationRecord, RefusesAllocationsThroughTheStandIn) {
  ASSERT_NE(built_, nullptr);
  std::vector<std::string> names;
  for (size_t i = 0; i < tolvm_record_check_count(built_); ++i) {
    const tolvm_record_check check = checkAt(built_, i);
    // The name is copied into a std::string, so the list does not depend on the struct, which goes
    // out of scope with each pass.
    if (std::string(check.section_key) == "allocation_refusals") names.push_back(check.name);
  }
  ASSERT_FALSE(names.empty());
  // Each listed routine must have its own check, for example "refused allocation:
  // nTOLVUX100_hanning reports out of memory". Further checks in the section are allowed.
  for (const char* routine : {"genCosWin", "hanning", "estimateDC", "estimateACDC", "computeSpectrum", "polyfit"}) {
    const std::string name = std::string("refused allocation: nTOLVUX100_") + routine + " reports out of memory";
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

// Every item and check read through the interface is a line of the text and a member of the JSON, in
// the record's order, and the JSON's counts are the record's.
TEST_F(ValidationRecord, TextAndJsonShowTheItemsAndChecksInOrder) {
  const std::string text = tolvm_record_text(built_);
  const std::string json = tolvm_record_json(built_);
  // Both cursors only move forward, and each search starts at the last hit. An entry out of order
  // is therefore not found, which is how the order is tested. The searches are asserted because a
  // cursor at npos would make the later ones fail too.
  size_t textAt = 0, jsonAt = 0;
  for (size_t i = 0; i < tolvm_record_item_count(built_); ++i) {
    const tolvm_record_item item = itemAt(built_, i);
    // This item is searched for in neither form, and the cursors stay where they were.
    if (strcmp(item.key, "validated_at") == 0) continue;
    // The newline ties the label to the start of a line, and the two spaces end it, so a label
    // that merely begins with this one does not match.
    textAt = text.find(std::string("\n") + item.label + "  ", textAt);
    ASSERT_NE(textAt, std::string::npos) << item.label;
    textAt = text.find(std::string(item.value) + "\n", textAt);
    ASSERT_NE(textAt, std::string::npos) << item.value;
    // Only the key is sought: JSON escapes characters such as the backslashes of a Windows path,
    // so the raw value need not appear in it.
    jsonAt = json.find("\"" + std::string(item.key) + "\": ", jsonAt);
    ASSERT_NE(jsonAt, std::string::npos) << item.key;
  }
  std::string section;
  for (size_t i = 0; i < tolvm_record_check_count(built_); ++i) {
    const tolvm_record_check check = checkAt(built_, i);
    SCOPED_TRACE(check.name);
    EXPECT_EQ(check.passed, 1) << check.detail;
    // The section starts empty, so the first check looks for its heading. After that a heading is
    // sought only when the key changes, and it must lie beyond the checks already found.
    if (section != check.section_key) {
      section = check.section_key;
      textAt = text.find("\n" + std::string(check.section_title) + "\n", textAt);
      ASSERT_NE(textAt, std::string::npos);
      jsonAt = json.find("{\"key\": \"" + section + "\", \"title\": ", jsonAt);
      ASSERT_NE(jsonAt, std::string::npos);
    }
    textAt = text.find("\n  pass  " + std::string(check.name) + " ", textAt);
    ASSERT_NE(textAt, std::string::npos);
    textAt = text.find(std::string(check.detail) + "\n", textAt);
    ASSERT_NE(textAt, std::string::npos);
  }
  const std::string summary = tolvm_record_summary(built_);
  // The 2 counts the newlines on either side of the summary, so it must be the last line of the
  // text, alone and terminated.
  EXPECT_EQ(text.compare(text.size() - summary.size() - 2, summary.size() + 2, "\n" + summary + "\n"), 0);
  const std::string counts = "\"checks\": " + std::to_string(tolvm_record_check_count(built_)) + ",\n  \"failures\": 0,\n" +
                             "  \"passed\": true,\n  \"summary\": \"" + summary + "\"\n}\n";
  EXPECT_EQ(json.compare(json.size() - counts.size(), counts.size(), counts), 0) << json.substr(json.size() - 200);
}

// The C++ layer hands out what the C interface holds.
TEST_F(ValidationRecord, CppLayerGivesTheCInterfacesRecord) {
  const tolvuxu::measure::Record record = tolvuxu::measure::validate({"", "calibration station 4"});
  EXPECT_TRUE(record.passed());
  EXPECT_EQ(record.checkCount(), tolvm_record_check_count(built_));
  const std::vector<tolvuxu::measure::RecordItem> items = record.items();
  ASSERT_EQ(items.size(), tolvm_record_item_count(built_));
  EXPECT_EQ(items[0].key, "tool");
  EXPECT_EQ(items[0].value, "calibration station 4");
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(record.text().rfind("tolvuxu validation record\n\ntool                    calibration station 4\n", 0), 0u);
  const std::vector<tolvuxu::measure::RecordCheck> checks = record.checks();
  ASSERT_EQ(checks.size(), record.checkCount());
  // Equal counts and an equal last entry show that the C++ list reaches the end. The two records
  // come from separate runs, so their checks must not depend on the caller's name.
  const tolvm_record_check last = checkAt(built_, checks.size() - 1);
  EXPECT_EQ(checks.back().sectionKey, last.section_key);
  EXPECT_EQ(checks.back().name, last.name);
  EXPECT_EQ(record.summary(), tolvm_record_summary(built_));
}

// A folder without the sets: each NIST check fails and names the file it could not read; the other
// sections pass as before.
TEST(ValidationRecordNist, MissingFolderFailsTheNistChecksByFile) {
  const RecordHandle record = makeRecord("no_such_folder");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(tolvm_record_passed(record.get()), 0);
  size_t nist = 0;
  for (size_t i = 0; i < tolvm_record_check_count(record.get()); ++i) {
    const tolvm_record_check check = checkAt(record.get(), i);
    if (strcmp(check.section_key, "nist_accuracy") != 0) {
      EXPECT_EQ(check.passed, 1) << check.name;
      continue;
    }
    ++nist;
    // The set's name is the part before the first colon: "Abc: mean" would give "Abc" and the file
    // "no_such_folder/Abc.dat".
    const std::string set = std::string(check.name).substr(0, std::string(check.name).find(':'));
    EXPECT_EQ(check.passed, 0) << check.name;
    EXPECT_NE(std::string(check.detail).find("no_such_folder/" + set + ".dat"), std::string::npos) << check.detail;
  }
  // Without this, a record with no such section would satisfy the loop.
  EXPECT_GT(nist, 0u);
  EXPECT_EQ(tolvm_record_failure_count(record.get()), nist);
  const size_t checks = tolvm_record_check_count(record.get());
  // With 210 checks, 10 of them in this section, it must read "FAILED: 210 checks, 200 passed, 10
  // failed".
  EXPECT_EQ(std::string(tolvm_record_summary(record.get())),
            "FAILED: " + std::to_string(checks) + " checks, " + std::to_string(checks - nist) + " passed, " +
                std::to_string(nist) + " failed");
  EXPECT_NE(std::string(tolvm_record_json(record.get())).find("\n  \"passed\": false,\n"), std::string::npos);
  EXPECT_NE(std::string(tolvm_record_text(record.get())).find("\n  FAIL  "), std::string::npos);
}

TEST(ValidationRecordArguments, RefusesWithoutWriting) {
  // An address that is only compared, never dereferenced. It differs from null, so even a refusal
  // that cleared the output would show.
  tolvm_record* const sentinel = reinterpret_cast<tolvm_record*>(uintptr_t{0x1234});
  tolvm_record* record = sentinel;
  EXPECT_EQ(tolvm_validate(nullptr, nullptr), TOLVM_ERROR_INVALID_ARGUMENT);
  EXPECT_NE(std::string(tolvm_last_error_message()).find("record is null"), std::string::npos);
  tolvm_validation_options small;
  tolvm_validation_options_init(&small);
  // Leaves room for the size member alone, too little for any option.
  small.size = sizeof(size_t);
  EXPECT_EQ(tolvm_validate(&small, &record), TOLVM_ERROR_INVALID_ARGUMENT);
  EXPECT_NE(std::string(tolvm_last_error_message()).find("options->size"), std::string::npos);
  EXPECT_EQ(record, sentinel);

  // Must outlive the table below, which holds its raw pointer.
  const RecordHandle made = makeRecord();
  const size_t items = tolvm_record_item_count(made.get());
  const size_t checks = tolvm_record_check_count(made.get());
  struct Case {
    const char* label;
    const tolvm_record* record;
    size_t index;
    size_t size;  // of the item and the check; 0: a null struct
  };
  const Case cases[] = {
      {"null record", nullptr, 0, sizeof(tolvm_record_check)},
      {"null struct", made.get(), 0, 0},
      {"size below the first version", made.get(), 0, sizeof(size_t)},
  };
  const uint8_t kUnwritten = 0xA5;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.label);
    tolvm_record_item item;
    tolvm_record_check check;
    memset(&item, kUnwritten, sizeof item);
    memset(&check, kUnwritten, sizeof check);
    item.size = row.size;
    check.size = row.size;
    EXPECT_EQ(tolvm_record_item_at(row.record, row.index, row.size == 0 ? nullptr : &item), TOLVM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(tolvm_record_check_at(row.record, row.index, row.size == 0 ? nullptr : &check), TOLVM_ERROR_INVALID_ARGUMENT);
    // Compares the bytes of the pointer itself, without reading through it.
    EXPECT_EQ(memcmp(&item.key, std::vector<uint8_t>(sizeof item.key, kUnwritten).data(), sizeof item.key), 0);
  }
  // An index one past the end names the count.
  tolvm_record_item item{};
  item.size = sizeof item;
  // Valid indexes run from 0 to items - 1, so the count itself is the first one refused.
  EXPECT_EQ(tolvm_record_item_at(made.get(), items, &item), TOLVM_ERROR_INVALID_ARGUMENT);
  EXPECT_NE(std::string(tolvm_last_error_message()).find(std::to_string(items) + " items"), std::string::npos)
      << tolvm_last_error_message();
  EXPECT_EQ(item.key, nullptr);
  tolvm_record_check check{};
  check.size = sizeof check;
  EXPECT_EQ(tolvm_record_check_at(made.get(), checks, &check), TOLVM_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(check.name, nullptr);

  // No record reads as an empty one, and freeing it does nothing.
  EXPECT_EQ(tolvm_record_passed(nullptr), 0);
  EXPECT_EQ(tolvm_record_item_count(nullptr), 0u);
  EXPECT_EQ(tolvm_record_check_count(nullptr), 0u);
  EXPECT_EQ(tolvm_record_failure_count(nullptr), 0u);
  // The texts of a null record are empty strings, not null pointers, so a caller can print them
  // without a test.
  EXPECT_STREQ(tolvm_record_text(nullptr), "");
  EXPECT_STREQ(tolvm_record_json(nullptr), "");
  EXPECT_STREQ(tolvm_record_summary(nullptr), "");
  tolvm_record_free(nullptr);
}

// A caller built against a later version passes larger structs: they are written as far as this
// version knows them, and keep their size and what lies beyond.
TEST(ValidationRecordArguments, LargerStructsAreWrittenAsFarAsKnown) {
  const RecordHandle made = makeRecord();
  struct LaterCheck {
    tolvm_record_check check;
    uint64_t added;
  } later;
  memset(&later, 0, sizeof later);
  later.check.size = sizeof later;
  // Nonzero, so that clearing the tail would show as well as writing to it.
  later.added = 0x0123456789ABCDEFu;
  ASSERT_EQ(tolvm_record_check_at(made.get(), 0, &later.check), TOLVM_OK);
  EXPECT_EQ(later.check.size, sizeof later);
  EXPECT_EQ(later.added, 0x0123456789ABCDEFu);
  EXPECT_STREQ(later.check.section_key, "known_answers");
  EXPECT_EQ(later.check.passed, 1);

  // The second element stands for members added later: the size covers both, and the zeroed memory
  // leaves what is not set here at zero.
  tolvm_validation_options options[2];
  memset(options, 0, sizeof options);
  options[0].size = sizeof options;
  options[0].caller = "later caller";
  tolvm_record* record = nullptr;
  ASSERT_EQ(tolvm_validate(&options[0], &record), TOLVM_OK);
  // Takes ownership only after the assertion; the raw pointer stays usable until this handle
  // leaves scope.
  const RecordHandle owned(record);
  EXPECT_EQ(itemValue(record, "tool"), "later caller");
}

}  // namespace
