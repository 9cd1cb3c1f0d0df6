// The validation record's C interface: thin wrappers that run the record's sections, keep the record
// with its texts behind an opaque handle, and hand out its items and checks as views of that handle.
#include <stddef.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "boundary.h"
#include "core_calls.h"
#include "tolvuxu_measure.h"
#include "validation_record.h"

using namespace tolvuxu::measure::internal;

// The handle: the record, its three texts made once, and each check's place among the sections, so
// that a check is found by its index in the record's order.
struct tolvm_record {
  // Everything else in the handle is derived from this record, and the pointers handed out lead
  // into its strings, so it must not change once tolvm_validate has filled it.
  validation::Record record;
  std::string text;
  std::string json;
  std::string summary;
  std::vector<std::pair<size_t, size_t>> checkPlaces;
  size_t failures = 0;
};

namespace {

// These three follow the structs as compiled here: adding a field raises the constant with it, so
// a struct that grows needs its earlier size written in.
constexpr size_t kItemFirstVersion = sizeof(tolvm_record_item);
constexpr size_t kCheckFirstVersion = sizeof(tolvm_record_check);
constexpr size_t kOptionsFirstVersion = sizeof(tolvm_validation_options);

// The callers index a vector straight after this, so they rely on fail not returning. With a count
// of 3, index 2 passes and 3 is refused; with a count of 0 every index is refused.
void requireIndex(size_t index, size_t count, const char* function, const char* what) {
  if (index >= count) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": index " + std::to_string(index) + " is beyond the record's " +
                                           countOf(static_cast<int64_t>(count), what));
  }
}

}  // namespace

extern "C" {

void tolvm_validation_options_init_size(tolvm_validation_options* options, size_t size) {
  // Value-initialised, so both strings are null, which tolvm_validate reads as a request for its
  // own defaults.
  tolvm_validation_options defaults{};
  writeDefaults(options, defaults, size);
}

// Programs built against version 1.0.0 call this, with the struct as that version knew it.
void(tolvm_validation_options_init)(tolvm_validation_options* options) {
  tolvm_validation_options_init_size(options, sizeof(tolvm_validation_options));
}

// Failed checks are not an error here: they are counted in the handle, for tolvm_record_passed to
// report. The caller's pointer is set last, so an exception on the way leaves it untouched and the
// unique_ptr frees the unfinished handle. On success the caller owns the handle until
// tolvm_record_free.
tolvm_error tolvm_validate(const tolvm_validation_options* options, tolvm_record** record) {
  return guarded([&] {
    requirePointer(record, "tolvm_validate", "record");
    const tolvm_validation_options given =
        readStruct(options, tolvm_validation_options_init_size, kOptionsFirstVersion, "tolvm_validate", "options");
    validation::Settings settings;
    // Only null selects the default; an empty string is kept as given.
    settings.nistFolder = given.nist_folder != nullptr ? std::string(given.nist_folder) : validation::defaultNistFolder();
    settings.caller = given.caller != nullptr ? std::string(given.caller) : std::string("tolvuxu_measure ") + tolvm_version();

    auto made = std::make_unique<tolvm_record>();
    made->record = validation::validate(settings);
    // Rendering here lets the text functions return pointers that stay the same for the handle's
    // life.
    made->text = validation::renderText(made->record);
    made->json = validation::renderJson(made->record);
    made->summary = validation::summaryLine(made->record);
    made->failures = made->record.failures();
    const std::vector<validation::Section>& sections = made->record.sections;
    // Flattens the sections into one running index. Sections of 2, 0 and 3 checks give (0,0),
    // (0,1), (2,0), (2,1), (2,2), so index 2 is the third section's first check and an empty
    // section takes no index.
    for (size_t s = 0; s < sections.size(); ++s) {
      for (size_t c = 0; c < sections[s].checks.size(); ++c) made->checkPlaces.emplace_back(s, c);
    }
    *record = made.release();
  });
}

// A null record gives 0, the same answer as a failed one.
int32_t tolvm_record_passed(const tolvm_record* record) { return record != nullptr && record->failures == 0 ? 1 : 0; }

size_t tolvm_record_item_count(const tolvm_record* record) {
  return record == nullptr ? 0 : record->record.identification.size();
}

// The item's strings are views into the record: the caller must not free them, and they end with
// tolvm_record_free.
tolvm_error tolvm_record_item_at(const tolvm_record* record, size_t index, tolvm_record_item* item) {
  return guarded([&] {
    requirePointer(record, "tolvm_record_item_at", "record");
    requireResult(item, kItemFirstVersion, "tolvm_record_item_at", "item");
    requireIndex(index, record->record.identification.size(), "tolvm_record_item_at", "item");
    const validation::Item& found = record->record.identification[index];
    tolvm_record_item value{};
    value.size = sizeof value;
    value.key = found.key.c_str();
    value.label = found.label.c_str();
    value.value = found.value.c_str();
    writeStruct(item, value);
  });
}

size_t tolvm_record_check_count(const tolvm_record* record) { return record == nullptr ? 0 : record->checkPlaces.size(); }

size_t tolvm_record_failure_count(const tolvm_record* record) { return record == nullptr ? 0 : record->failures; }

tolvm_error tolvm_record_check_at(const tolvm_record* record, size_t index, tolvm_record_check* check) {
  return guarded([&] {
    requirePointer(record, "tolvm_record_check_at", "record");
    requireResult(check, kCheckFirstVersion, "tolvm_record_check_at", "check");
    requireIndex(index, record->checkPlaces.size(), "tolvm_record_check_at", "check");
    // Both places are in range without another test, since they were taken from these same
    // sections.
    const auto [s, c] = record->checkPlaces[index];
    const validation::Section& section = record->record.sections[s];
    const validation::Check& found = section.checks[c];
    tolvm_record_check value{};
    value.size = sizeof value;
    value.section_key = section.key.c_str();
    value.section_title = section.title.c_str();
    value.name = found.name.c_str();
    value.passed = found.passed ? 1 : 0;
    value.detail = found.detail.c_str();
    writeStruct(check, value);
  });
}

// Null gives an empty string, not a null pointer; otherwise the text belongs to the record.
const char* tolvm_record_text(const tolvm_record* record) { return record == nullptr ? "" : record->text.c_str(); }
const char* tolvm_record_json(const tolvm_record* record) { return record == nullptr ? "" : record->json.c_str(); }
const char* tolvm_record_summary(const tolvm_record* record) { return record == nullptr ? "" : record->summary.c_str(); }

// Ends every pointer obtained from the handle; null does nothing.
void tolvm_record_free(tolvm_record* record) { delete record; }

}  // extern "C"
