// tolvux fit: the least-squares straight line or polynomial through points x, y.
#include <math.h>

#include <utility>
#include <vector>

#include "commands.h"
#include "failure.h"
#include "library_calls.h"
#include "tolvuxu.hpp"

namespace tolvux::internal {
namespace {

// x and y from two columns of one file.
std::pair<Series, Series> readPointsOf(const CommandLine& commandLine, const std::string& path) {
  // Serves a single run on one FILE as well as each file of a batch.
  if (commandLine.has("--column")) commandLine.fail("--column goes with XFILE YFILE; one FILE takes --columns X,Y");
  std::vector<ColumnChoice> columns = readColumnList(commandLine, "--columns");
  if (!commandLine.has("--columns")) columns = {ColumnChoice{1, {}}, ColumnChoice{2, {}}};
  if (columns.size() != 2) commandLine.fail("--columns takes two columns X,Y");
  // The series come back in the order of the choices, so "--columns 2,1" takes x from column 2. A
  // line that lacks either column is a failure, which is why the two counts agree here without a
  // check.
  std::vector<Series> xy = readColumns(path, readLayout(commandLine), columns);
  return {std::move(xy[0]), std::move(xy[1])};
}

// x and y from two columns of one file, or from two files with the same count of numbers.
std::pair<Series, Series> readPoints(const CommandLine& commandLine) {
  const std::vector<std::string>& operands = commandLine.operands();
  const TextLayout layout = readLayout(commandLine);
  if (operands.size() == 1) return readPointsOf(commandLine, operands.front());
  if (operands.size() != 2) commandLine.fail("expects FILE with columns x and y, or XFILE YFILE (\"-\" for standard input)");
  if (commandLine.has("--columns")) commandLine.fail("--columns goes with one FILE; XFILE YFILE take --column N");
  // Standard input read for x leaves nothing for y.
  if (operands[0] == "-" && operands[1] == "-") commandLine.fail("standard input can be XFILE or YFILE, not both");
  // One choice serves both files; without --column every number of each file is read.
  const ColumnChoice column = readColumn(commandLine);
  Series x = readSeries(operands[0], layout, column);
  Series y = readSeries(operands[1], layout, column);
  // Points are paired by index alone, so counts such as 10 and 11 would leave a value without a
  // partner.
  if (x.values.size() != y.values.size()) {
    throw Failure(kExitBadInput, y.where() + ": " + std::to_string(y.values.size()) + " y values for the " +
                                     std::to_string(x.values.size()) + " x values of " + x.source);
  }
  return {std::move(x), std::move(y)};
}

FitSettings readSettings(const CommandLine& commandLine) {
  FitSettings settings;
  // The order stays empty unless --order is given, because its absence selects the straight line.
  // "--order 0" is a polynomial of one constant term, so 0 cannot stand for "absent", and the
  // fallback passed here is never used.
  if (commandLine.has("--order")) settings.order = commandLine.integer("--order", 0, 0);
  settings.residuals = commandLine.has("--residuals");
  return settings;
}

std::vector<Report> runFit(const CommandLine& commandLine) {
  // Settings come first, so that a malformed option fails before any input is read.
  const FitSettings settings = readSettings(commandLine);
  const auto [x, y] = readPoints(commandLine);
  return fitReports(x, y, settings);
}

// Checks the options once, before the first file, and returns the function that fits one file.
FileReport fitOfFile(const CommandLine& commandLine) {
  const FitSettings settings = readSettings(commandLine);
  if (settings.residuals) commandLine.fail("--residuals lists the points of one file, not a row of a batch");
  if (commandLine.has("--column")) commandLine.fail("--column goes with XFILE YFILE; the files of a batch take --columns X,Y");
  // The command line is held by reference and must outlive the returned function, which reads the
  // layout and columns from it for each file. The settings are a local and so are copied.
  return [&commandLine, settings](const std::string& path) {
    const auto [x, y] = readPointsOf(commandLine, path);
    return fitReport(x, y, settings);
  };
}

// The residuals r = y - f(x) of a fitted model and what a calibration reads from them. f is the
// line as slope * x + intercept, or the polynomial by Horner's rule from its highest power; every
// sum is one accumulator in index order.
struct Residuals {
  std::vector<double> fitted;
  std::vector<double> residuals;
  double rms = 0.0;          // sqrt(sum r^2 / n)
  double largest = 0.0;      // max |r|, the first of equal ones; NaN residuals are passed over
  double largestAt = 0.0;    // its x
  double rSquared = 0.0;     // 1 - sum r^2 / sum (y - mean y)^2
};

// Evaluates the model at every x in a first pass, which also sums y; the spread about the mean
// needs a second pass, since the mean is known only after the first. Expects x and y of equal,
// nonzero length.
template <typename Model>
Residuals residualsOf(const Series& x, const Series& y, Model model) {
  Residuals result;
  const size_t n = x.values.size();
  result.fitted.reserve(n);
  result.residuals.reserve(n);
  double squares = 0.0;
  double sumY = 0.0;
  // NaN marks "none yet": the first residual that is a number replaces it, even a 0, which gives
  // an exact fit an x to report. Residuals NaN, -0.5, 0.5 end with 0.5 at the second point, as the
  // strict comparison keeps the first of equals. If all are NaN, both fields stay NaN.
  result.largest = NAN;
  result.largestAt = NAN;
  for (size_t i = 0; i < n; ++i) {
    const double fitted = model(x.values[i]);
    const double residual = y.values[i] - fitted;
    result.fitted.push_back(fitted);
    result.residuals.push_back(residual);
    squares = squares + residual * residual;
    sumY = sumY + y.values[i];
    if (fabs(residual) > result.largest || (isnan(result.largest) && !isnan(residual))) {
      result.largest = fabs(residual);
      result.largestAt = x.values[i];
    }
  }
  const double meanY = sumY / static_cast<double>(n);
  double spread = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double deviation = y.values[i] - meanY;
    spread = spread + deviation * deviation;
  }
  // For y = 0, 1, 5 and fitted values -0.5, 2, 4.5 the residuals are 0.5, -1, 0.5: squares is 1.5
  // and spread 4 + 1 + 9 = 14, so the RMS is about 0.707 and R^2 about 0.893. A spread of 0 makes
  // R^2 NaN or minus infinity.
  result.rms = sqrt(squares / static_cast<double>(n));
  result.rSquared = 1.0 - squares / spread;
  return result;
}

// Appends the summary to the fit's report, which must already be the first of `reports`, and adds
// the list of points as a second report when `listed`.
void addResiduals(std::vector<Report>& reports, const Series& x, const Series& y, Residuals residuals, bool listed) {
  Report& fit = reports.front();
  fit.fields.push_back({"residual_rms", "residual RMS", residuals.rms});
  fit.fields.push_back({"largest_residual", "largest |residual|", residuals.largest});
  fit.fields.push_back({"largest_residual_x", "  at x", residuals.largestAt});
  fit.fields.push_back({"r_squared", "R^2", residuals.rSquared});
  if (!listed) return;
  Report list;
  list.command = "fit";
  list.source = fit.source;
  list.title = "residuals of the " + fit.title;
  list.tableKey = "residuals";
  list.tableTitle = "residual = y - fitted";
  list.columns.push_back({"x", "x", x.values});
  list.columns.push_back({"y", "y", y.values});
  list.columns.push_back({"fitted", "fitted", std::move(residuals.fitted)});
  list.columns.push_back({"residual", "residual", std::move(residuals.residuals)});
  // May reallocate the vector and leave `fit` dangling, so its source and title are read before
  // this and it is not used after.
  reports.push_back(std::move(list));
}

}  // namespace

// The false leaves out the shared --column, since the list above it has its own entry worded for
// XFILE YFILE.
const Command kFitCommand = {
    "fit",
    "FILE... | XFILE YFILE | FOLDER",
    "least-squares straight line, or polynomial of a given order",
    "The least-squares line y = slope * x + intercept, or with --order K the polynomial\n"
    "c0 + c1 x + ... + cK x^K, through the points. The x and y values come from two columns of FILE\n"
    "(the first two, or --columns X,Y), or from XFILE and YFILE, which must hold as many numbers.\n"
    "Beside the coefficients: the residuals r = y - f(x), f the line as slope * x + intercept or the\n"
    "polynomial by Horner's rule; their RMS sqrt(sum r^2 / n); the largest |r| and its x; and\n"
    "R^2 = 1 - sum r^2 / sum (y - mean y)^2. With --residuals every point's residual.",
    withBatchOptions(withTextOptions({{"--order", "K", "fit a polynomial of degree K"},
                     {"--columns", "X,Y", "the columns of x and y in one FILE, by number or name (default 1,2)"},
                     {"--column", "N|NAME", "with XFILE YFILE: read column N, or the one named NAME, of each"},
                     {"--residuals", "", "list every point's x, y, fitted value and residual"}},
                    false)),
    runFit,
    fitOfFile,
    2,
};

Report fitReport(const Series& x, const Series& y, const FitSettings& settings) {
  // Keeps the first report only; a list of residuals, if the settings ask for one, is dropped.
  return std::move(fitReports(x, y, settings).front());
}

std::vector<Report> fitReports(const Series& x, const Series& y, const FitSettings& settings) {
  std::vector<Report> reports(1);
  Report& report = reports.front();
  report = reportOn("fit", settings.order ? "polynomial fit through" : "line fit through", x);
  // Two columns of one file share a source, and the title then names it once.
  if (x.source != y.source) report.title += ", y from " + y.source;
  if (!settings.order) {
    const tolvuxu::Line line =
        callLibrary(y.where(), countOf(x.values.size(), "point"), [&] { return tolvuxu::linearFit(x.values, y.values); });
    // Assigning replaces the whole list, so it has to come before addResiduals appends to it.
    report.fields = {
        {"points", "points", static_cast<int64_t>(x.values.size())},
        {"model", "model", std::string("y = slope * x + intercept")},
        {"slope", "slope", line.slope},
        {"intercept", "intercept", line.intercept},
    };
    // After this call `report` may refer to freed storage, so `reports` is returned at once.
    addResiduals(reports, x, y, residualsOf(x, y, [&line](double at) { return line.slope * at + line.intercept; }),
                 settings.residuals);
    return reports;
  }

  const int32_t order = *settings.order;
  const std::vector<double> c =
      callLibrary(y.where(), countOf(x.values.size(), "point") + " for order " + std::to_string(order),
                  [&] { return tolvuxu::polyfit(x.values, y.values, order); });
  // The table's length follows the coefficients returned, which run from the constant term up.
  const int64_t terms = static_cast<int64_t>(c.size());
  report.fields = {
      {"points", "points", static_cast<int64_t>(x.values.size())},
      {"order", "order", int64_t{order}},
  };
  report.tableKey = "coefficients";
  report.tableTitle = "coefficient of x^k";
  report.columns.push_back({"power", "k", indicesBelow(terms)});
  report.columns.push_back({"coefficient", "coefficient", c});
  addResiduals(reports, x, y, residualsOf(x, y, [&c](double at) {
                 // For c = 1, 2, 3 at x = 2 the value goes 3, then 3 * 2 + 2 = 8, then 8 * 2 + 1 =
                 // 17, which is 1 + 2 * 2 + 3 * 4. The decrement in the condition makes the loop
                 // start at the second-highest power and end after c[0]; with a single coefficient
                 // it does not run.
                 double value = c.back();
                 for (size_t k = c.size() - 1; k-- > 0;) value = value * at + c[k];
                 return value;
               }),
               settings.residuals);
  return reports;
}

}  // namespace tolvux::internal
