/*
 * Turns the words after a subcommand's name into a map of option values and a list of operands,
 * then serves typed reads of them. The constructor does all the splitting and rejects unknown,
 * repeated or incomplete options, but it stores values as raw text. Whether that text is a number
 * is checked only when a typed getter asks for it, so a bad value surfaces at that call. Every
 * usage error goes through `fail`, which throws.
 */
#include "command_line.h"

#include <charconv>

#include "failure.h"
#include "number_text.h"

namespace tolvux::internal {

using namespace tolvuxu::measure::text;
namespace {

// Names must match in full, with no abbreviations. The subcommand's own options are searched
// first, so one of them would win over a common option of the same name. The pointer refers into
// the vector searched.
const OptionSpec* find(const std::vector<OptionSpec>& options, std::string_view name) {
  for (const OptionSpec& option : options) {
    if (option.name == name) return &option;
  }
  for (const OptionSpec& option : kCommonOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Empty parts are kept: "1,,3" gives "1", "" and "3", and an empty text gives one empty part. The
// views point into `text`, which must outlive them.
std::vector<std::string_view> splitAtCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string_view::npos; start = comma + 1) {
    parts.push_back(text.substr(start, comma - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::optional<int32_t> parseInteger(std::string_view text, int32_t minimum) {
  int32_t value = 0;
  const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
  // Checking `ptr` against the end rejects trailing characters such as "12x", which from_chars
  // alone accepts as 12. A value beyond 32 bits sets `ec`.
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || value < minimum) {
    return std::nullopt;
  }
  return value;
}

// "a whole number from 1 to 2147483647", or for the whole range "a 32-bit whole number".
std::string wholeNumberFrom(int32_t minimum) {
  if (minimum == INT32_MIN) return "a 32-bit whole number";
  return "a whole number from " + std::to_string(minimum) + " to 2147483647";
}

}  // namespace

const std::vector<OptionSpec> kCommonOptions = {
    {"--json", "", "print JSON for programs in place of the table"},
    {"--exact", "", "print every value as a hexadecimal float (%a): the library's bits"},
    {"--help", "", "describe the subcommand and its options (also -h)"},
};

// `command_` is set before the loop because `fail` puts it in its message.
CommandLine::CommandLine(std::string_view command, const std::vector<OptionSpec>& options,
                         const std::vector<std::string>& words)
    : command_(command) {
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--") {
      operands_.insert(operands_.end(), words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
      break;
    }
    // A lone "-" is an operand, standard input. A negative number such as "-5" is read as an
    // option here, unless it follows "--" or is taken as an option's value.
    if (word.size() < 2 || word[0] != '-') {
      operands_.push_back(word);
      continue;
    }
    // -j N and -jN are --jobs N, as make and ninja spell it.
    const std::string spelled = word.rfind("-j", 0) == 0 ? "--jobs" + std::string(word.size() > 2 ? "=" : "") + word.substr(2) : word;
    // "-j4" has become "--jobs=4" by now and a bare "-j" "--jobs", so both take the ordinary paths
    // below. Only the first '=' separates, so a value may contain others.
    const size_t equals = spelled.find('=');
    const std::string name = spelled == "-h" ? "--help" : spelled.substr(0, equals);
    const OptionSpec* option = find(options, name);
    if (option == nullptr) fail("unknown option " + quoted(name));
    // The key is the normalized name, so "-j 2 --jobs=4" counts as given twice.
    if (values_.count(name) != 0) fail(name + " is given twice");
    if (option->valueName.empty()) {
      if (equals != std::string::npos) fail(name + " takes no value");
      values_[name] = "";
    } else if (equals != std::string::npos) {
      values_[name] = spelled.substr(equals + 1);
    } else if (i + 1 < words.size()) {
      // The next word is taken whatever it looks like, even with a leading dash, and the increment
      // keeps the loop from reading it again.
      values_[name] = words[++i];
    } else {
      fail(name + " needs a value " + std::string(option->valueName));
    }
  }
}

OutputStyle CommandLine::outputStyle() const {
  return {has("--json"), has("--exact") ? Notation::kExact : Notation::kShortest, has("--csv")};
}

// Null means the option was not given; a flag that was given yields an empty string.
const std::string* CommandLine::valueOf(std::string_view name) const {
  const auto found = values_.find(std::string(name));
  return found != values_.end() ? &found->second : nullptr;
}

std::optional<std::string_view> CommandLine::text(std::string_view name) const {
  const std::string* value = valueOf(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(*value);
}

// `fallback` is returned as it is, without a check against `minimum`.
int32_t CommandLine::integer(std::string_view name, int32_t fallback, int32_t minimum) const {
  const std::string* text = valueOf(name);
  if (text == nullptr) return fallback;
  const std::optional<int32_t> value = parseInteger(*text, minimum);
  if (!value) fail(std::string(name) + " takes " + wholeNumberFrom(minimum) + ", not " + quoted(*text));
  return *value;
}

std::optional<double> CommandLine::number(std::string_view name) const {
  const std::string* text = valueOf(name);
  if (text == nullptr) return std::nullopt;
  const ParsedNumber parsed = parseNumber(*text);
  if (parsed.error != NumberError::kNone) fail(std::string(name) + " takes a number, not " + quoted(*text));
  return parsed.value;
}

std::optional<std::vector<double>> CommandLine::numbers(std::string_view name) const {
  const std::string* text = valueOf(name);
  if (text == nullptr) return std::nullopt;
  std::vector<double> values;
  for (std::string_view part : splitAtCommas(*text)) {
    const ParsedNumber parsed = parseNumber(part);
    if (parsed.error != NumberError::kNone) {
      fail(std::string(name) + " takes numbers separated by commas; " + quoted(part) + " is not a number");
    }
    values.push_back(parsed.value);
  }
  return values;
}

std::optional<std::vector<int32_t>> CommandLine::integers(std::string_view name, int32_t minimum) const {
  const std::string* text = valueOf(name);
  if (text == nullptr) return std::nullopt;
  std::vector<int32_t> values;
  for (std::string_view part : splitAtCommas(*text)) {
    const std::optional<int32_t> value = parseInteger(part, minimum);
    if (!value) {
      fail(std::string(name) + " takes numbers separated by commas, each " + wholeNumberFrom(minimum) + ", not " +
           quoted(*text));
    }
    values.push_back(*value);
  }
  return values;
}

void CommandLine::requireOperands(size_t count, std::string_view what) const {
  if (operands_.size() != count) fail("expects " + std::string(what) + " (\"-\" for standard input)");
}

// Throwing ends the caller's work, so code after a failed check can rely on the condition, as the
// constructor does when it dereferences `option`.
void CommandLine::fail(const std::string& message) const {
  throw Failure(kExitUsage, command_ + ": " + message + " (see tolvux " + command_ + " --help)");
}

}  // namespace tolvux::internal
