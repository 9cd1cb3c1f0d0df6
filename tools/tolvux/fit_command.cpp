// tolvux fit: the least-squares straight line or polynomial through points x, y.
#include <utility>
#include <vector>

#include "commands.h"
#include "failure.h"
#include "library_calls.h"
#include "tolvuxu.hpp"

namespace tolvux::internal {
namespace {

// x and y from two columns of one file, or from two files with the same count of numbers.
std::pair<Series, Series> readPoints(const CommandLine& commandLine) {
  const std::vector<std::string>& operands = commandLine.operands();
  if (operands.size() == 1) {
    if (commandLine.has("--column")) commandLine.fail("--column goes with XFILE YFILE; one FILE takes --columns X,Y");
    const std::vector<int32_t> columns = commandLine.integers("--columns", 1).value_or(std::vector<int32_t>{1, 2});
    if (columns.size() != 2) commandLine.fail("--columns takes two column numbers X,Y");
    std::vector<Series> xy = readColumns(readInput(operands.front()), columns);
    return {std::move(xy[0]), std::move(xy[1])};
  }
  if (operands.size() != 2) commandLine.fail("expects FILE with columns x and y, or XFILE YFILE (\"-\" for standard input)");
  if (commandLine.has("--columns")) commandLine.fail("--columns goes with one FILE; XFILE YFILE take --column N");
  const int32_t column = commandLine.integer("--column", 0, 1);
  Series x = readSeries(readInput(operands[0]), column);
  Series y = readSeries(readInput(operands[1]), column);
  if (x.values.size() != y.values.size()) {
    throw Failure(kExitBadInput, y.where() + ": " + std::to_string(y.values.size()) + " y values for the " +
                                     std::to_string(x.values.size()) + " x values of " + x.source);
  }
  return {std::move(x), std::move(y)};
}

std::vector<Report> runFit(const CommandLine& commandLine) {
  FitSettings settings;
  if (commandLine.has("--order")) settings.order = commandLine.integer("--order", 0, 0);
  const auto [x, y] = readPoints(commandLine);
  return {fitReport(x, y, settings)};
}

}  // namespace

const Command kFitCommand = {
    "fit",
    "FILE | XFILE YFILE",
    "least-squares straight line, or polynomial of a given order",
    "The least-squares line y = slope * x + intercept, or with --order K the polynomial\n"
    "c0 + c1 x + ... + cK x^K, through the points. The x and y values come from two columns of FILE\n"
    "(the first two, or --columns X,Y), or from XFILE and YFILE, which must hold as many numbers.",
    {{"--order", "K", "fit a polynomial of degree K"},
     {"--columns", "X,Y", "the columns of x and y in one FILE (default 1,2)"},
     {"--column", "N", "with XFILE YFILE: read column N of each"}},
    runFit,
};

Report fitReport(const Series& x, const Series& y, const FitSettings& settings) {
  Report report = reportOn("fit", settings.order ? "polynomial fit through" : "line fit through", x);
  if (x.source != y.source) report.title += ", y from " + y.source;
  if (!settings.order) {
    const tolvuxu::Line line =
        callLibrary(y.where(), countOf(x.values.size(), "point"), [&] { return tolvuxu::linearFit(x.values, y.values); });
    report.fields = {
        {"points", "points", static_cast<int64_t>(x.values.size())},
        {"model", "model", std::string("y = slope * x + intercept")},
        {"slope", "slope", line.slope},
        {"intercept", "intercept", line.intercept},
    };
    return report;
  }

  const int32_t order = *settings.order;
  std::vector<double> coefficients =
      callLibrary(y.where(), countOf(x.values.size(), "point") + " for order " + std::to_string(order),
                  [&] { return tolvuxu::polyfit(x.values, y.values, order); });
  const int64_t terms = static_cast<int64_t>(coefficients.size());
  report.fields = {
      {"points", "points", static_cast<int64_t>(x.values.size())},
      {"order", "order", int64_t{order}},
  };
  report.tableKey = "coefficients";
  report.tableTitle = "coefficient of x^k";
  report.columns.push_back({"power", "k", indicesBelow(terms)});
  report.columns.push_back({"coefficient", "coefficient", std::move(coefficients)});
  return report;
}

}  // namespace tolvux::internal
