// tolvux fit: the least-squares straight line or polynomial through points x, y.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "allocation.h"
#include "commands.h"
#include "failure.h"
#include "library_calls.h"
#include "tolvuxu.h"

namespace tolvux::internal {
namespace {

// x and y from two columns of one file, or from two files with the same count of numbers.
std::pair<Series, Series> readPoints(const CommandLine& commandLine) {
  const std::vector<std::string>& operands = commandLine.operands();
  const TextLayout layout = readLayout(commandLine);
  if (operands.size() == 1) {
    if (commandLine.has("--column")) commandLine.fail("--column goes with XFILE YFILE; one FILE takes --columns X,Y");
    std::vector<ColumnChoice> columns = readColumnList(commandLine, "--columns");
    if (!commandLine.has("--columns")) columns = {ColumnChoice{1, {}}, ColumnChoice{2, {}}};
    if (columns.size() != 2) commandLine.fail("--columns takes two columns X,Y");
    std::vector<Series> xy = readColumns(operands.front(), layout, columns);
    return {std::move(xy[0]), std::move(xy[1])};
  }
  if (operands.size() != 2) commandLine.fail("expects FILE with columns x and y, or XFILE YFILE (\"-\" for standard input)");
  if (commandLine.has("--columns")) commandLine.fail("--columns goes with one FILE; XFILE YFILE take --column N");
  // Standard input read for x leaves nothing for y.
  if (operands[0] == "-" && operands[1] == "-") commandLine.fail("standard input can be XFILE or YFILE, not both");
  const ColumnChoice column = readColumn(commandLine);
  Series x = readSeries(operands[0], layout, column);
  Series y = readSeries(operands[1], layout, column);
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
    withTextOptions({{"--order", "K", "fit a polynomial of degree K"},
                     {"--columns", "X,Y", "the columns of x and y in one FILE, by number or name (default 1,2)"},
                     {"--column", "N|NAME", "with XFILE YFILE: read column N, or the one named NAME, of each"}},
                    false),
    runFit,
};

Report fitReport(const Series& x, const Series& y, const FitSettings& settings) {
  Report report = reportOn("fit", settings.order ? "polynomial fit through" : "line fit through", x);
  if (x.source != y.source) report.title += ", y from " + y.source;
  int32_t status = 0;
  if (!settings.order) {
    double slope = 0.0;
    double intercept = 0.0;
    nTOLVUX100_linearFitCoefFor(x.values.data(), y.values.data(), unsignedCount(x), &slope, &intercept, &status);
    requireSuccess(status, y.where(), "nTOLVUX100_linearFitCoefFor", countOf(x.values.size(), "point"));
    report.fields = {
        {"points", "points", static_cast<int64_t>(x.values.size())},
        {"model", "model", std::string("y = slope * x + intercept")},
        {"slope", "slope", slope},
        {"intercept", "intercept", intercept},
    };
    return report;
  }

  const int32_t order = *settings.order;
  const int64_t terms = int64_t{order} + 1;
  // The library writes every coefficient only when there are at least as many points, and none when
  // it refuses, so a refused order far beyond the points needs no storage of its size.
  const size_t stored = static_cast<size_t>(std::min<int64_t>(terms, std::max<int64_t>(1, static_cast<int64_t>(x.values.size()))));
  const auto coefficients = allocateFor<double>(stored, y.where(), countOf(stored, "coefficient"));
  nTOLVUX100_polyfit(x.values.data(), y.values.data(), signedCount(x), coefficients.get(), order, &status);
  requireSuccess(status, y.where(), "nTOLVUX100_polyfit", countOf(x.values.size(), "point") + " for order " + std::to_string(order));
  report.fields = {
      {"points", "points", static_cast<int64_t>(x.values.size())},
      {"order", "order", int64_t{order}},
  };
  report.tableKey = "coefficients";
  report.tableTitle = "coefficient of x^k";
  report.columns.push_back({"power", "k", indicesBelow(terms)});
  report.columns.push_back({"coefficient", "coefficient", std::vector<double>(coefficients.get(), coefficients.get() + terms)});
  return report;
}

}  // namespace tolvux::internal
