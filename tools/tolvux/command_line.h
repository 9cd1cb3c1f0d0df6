// The words after the subcommand's name: options ("--bins 50", "--bins=50", flags such as --json)
// and operands (file names, "-" for standard input). Each subcommand lists the options it takes; the
// output options --json and --exact and --help are taken by every one.
#ifndef TOLVUX_COMMAND_LINE_H
#define TOLVUX_COMMAND_LINE_H

#include <stdint.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report.h"

namespace tolvux::internal {

struct OptionSpec {
  std::string_view name;       // with its dashes: "--bins"
  std::string_view valueName;  // "N" for an option that takes a value; empty for a flag
  std::string_view help;
};

// The options every subcommand takes besides its own.
extern const std::vector<OptionSpec> kCommonOptions;

class CommandLine {
 public:
  // Reads `words` against the options of `command`; an unknown option, a missing value or an option
  // given twice is a usage failure. After "--" every word is an operand.
  CommandLine(std::string_view command, const std::vector<OptionSpec>& options, const std::vector<std::string>& words);

  bool has(std::string_view name) const { return values_.count(std::string(name)) != 0; }
  const std::vector<std::string>& operands() const { return operands_; }
  OutputStyle outputStyle() const;

  // The option's value as it was written, when it is given.
  std::optional<std::string_view> text(std::string_view name) const;
  // The option's value as a whole number from `minimum` to 2^31 - 1, or `fallback` when it is absent.
  int32_t integer(std::string_view name, int32_t fallback, int32_t minimum) const;
  // The option's value as a number (parsed as the input's numbers are), when it is given.
  std::optional<double> number(std::string_view name) const;
  // The option's value as numbers separated by commas ("0.5,0.5"), when it is given.
  std::optional<std::vector<double>> numbers(std::string_view name) const;
  // The option's value as whole numbers from `minimum` separated by commas ("1,3"), when it is given.
  std::optional<std::vector<int32_t>> integers(std::string_view name, int32_t minimum) const;

  // Exactly `count` operands, or a usage failure that names them as `what` ("FILE").
  void requireOperands(size_t count, std::string_view what) const;
  [[noreturn]] void fail(const std::string& message) const;

 private:
  const std::string* valueOf(std::string_view name) const;

  std::string command_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> operands_;
};

}  // namespace tolvux::internal

#endif  // TOLVUX_COMMAND_LINE_H
