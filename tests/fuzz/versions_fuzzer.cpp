// Fuzzes the version functions: the check of a caller's range, and the two queries.
#include <stdio.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "vexaru.h"

using namespace tolvuxu::fuzz;

namespace {

constexpr uint32_t kCurrent = 0x1260C000;
constexpr uint32_t kOldestCompatible = 0x01004000;

// Near the bounds of the installed range, or anywhere.
uint32_t versionCode(FuzzInput& input) {
  static constexpr uint32_t kNear[] = {kCurrent, kOldestCompatible, 0, 0xFFFFFFFF, 0x80000000};
  const uint8_t choice = input.byte();
  if (choice % 2 == 0) return input.bits<uint32_t>();
  return kNear[(choice >> 1) % 5] + static_cast<uint32_t>(static_cast<int8_t>(input.byte()) % 3);
}

// The status a check stores, or the entry status when the call goes through.
struct Verdict {
  bool passes;
  int32_t code;  // when it does not pass
};
constexpr Verdict kPasses{true, 0};
Verdict rejects(int32_t code) { return {false, code}; }

// What the check stores: the inverted range first, then each bound, inclusive, in unsigned order.
Verdict verdictOf(uint32_t newest, uint32_t oldest) {
  if (newest < oldest) return rejects(kStatusBadVersionRange);
  if (newest < kOldestCompatible) return rejects(kStatusLibraryTooNew);
  if (oldest > kCurrent) return rejects(kStatusLibraryTooOld);
  return kPasses;
}

std::string textOf(uint32_t code) {
  char text[tSSVersion::kTextSize];
  tSSVersion(code).toString(text);
  return text;
}

// The one diagnostic line of a failed check, the desired range oldest first.
std::string diagnosticLine(int32_t status, const char* component, uint32_t newest, uint32_t oldest) {
  const std::string range = textOf(oldest) + " - " + textOf(newest);
  const std::string installed = textOf(kOldestCompatible) + " - " + textOf(kCurrent);
  const std::string who = component != nullptr ? "Component '" + std::string(component) + "'" : "The calling component";
  return "[tolvuxu] version check failed with status = " + std::to_string(status) + ". " + who + " desires the range " +
         range + " however the installed range is " + installed + "\n";
}

// The check writes nothing but the status and the lines it issues.
struct Issued {
  std::vector<std::string> lines;
  bool operator==(const Issued&) const = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const Trial trial = Trial::decode(input);
  const uint32_t newest = versionCode(input);
  const uint32_t oldest = versionCode(input);
  // The component's name exactly as long as its text, or null.
  const bool named = input.byte() % 4 != 0;
  HeapArray<char> name(static_cast<size_t>(input.byte() % 24) + 1, named);
  for (size_t i = 0; named && i + 1 < name.size(); ++i) name[i] = static_cast<char>(input.byte() % 95 + 32);
  if (named) name[name.size() - 1] = '\0';
  const char* component = name.data();

  checkEntryPoints(
      trial, Issued{},
      [=](Issued& issued, int32_t* status) {
        nTOLVUX100::compareVersion(tSSVersion(newest), tSSVersion(oldest), *status, component);
        issued.lines = vexaru::test::diagnosticLines();
      },
      nullptr,
      [=](const Issued&, const Issued& out, int32_t status) {
        const Verdict verdict = verdictOf(newest, oldest);
        if (verdict.passes) {
          FUZZ_REQUIRE(status >= 0);
          FUZZ_REQUIRE(out.lines.empty());
          return;
        }
        FUZZ_REQUIRE(status == verdict.code);
        FUZZ_REQUIRE(out.lines.size() == 1);
        FUZZ_REQUIRE(out.lines[0] == diagnosticLine(status, component, newest, oldest));
      },
      [](const Issued&, const Issued&, const Issued&) { FUZZ_REQUIRE(!"the version check takes no storage"); });

  // The queries neither read nor write the status, whatever it holds.
  int32_t status = static_cast<int32_t>(input.bits<uint32_t>());
  const int32_t before = status;
  FUZZ_REQUIRE(nTOLVUX100::getCurrentVersion(status).getCode() == kCurrent);
  FUZZ_REQUIRE(nTOLVUX100::getOldestCompatibleVersion(status).getCode() == kOldestCompatible);
  FUZZ_REQUIRE(status == before);
  return 0;
}
