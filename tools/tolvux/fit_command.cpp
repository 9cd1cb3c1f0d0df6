// tolvux fit: the least-squares straight line or polynomial through points x, y.
#include <math.h>
#include <stdio.h>

#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "failure.h"
#include "library_calls.h"
#include "tolvuxu_measure.hpp"

namespace tolvux::internal {
namespace {

// x and y from two columns of one file.
std::pair<Series, Series> readPointsOf(const CommandLine& commandLine, const std::string& path) {
  // Both the single fit and each file of a batch come through here, so the option rules for one
  // FILE are checked in this one place.
  if (commandLine.has("--column")) commandLine.fail("--column goes with --x and --y; one FILE takes --columns X,Y");
  std::vector<ColumnChoice> columns = readColumnList(commandLine, "--columns");
  // Without --columns whatever the list reader gave is replaced by columns 1 and 2, so the size
  // check below can fail only on a list the user wrote.
  if (!commandLine.has("--columns")) columns = {ColumnChoice{1, {}}, ColumnChoice{2, {}}};
  if (columns.size() != 2) commandLine.fail("--columns takes two columns X,Y");
  std::vector<Series> xy = readColumns(path, readLayout(commandLine), columns);
  // The first column named is x and the second y: --columns 3,1 takes x from column 3 and y from
  // column 1. The size check above is what makes both indices valid.
  return {std::move(xy[0]), std::move(xy[1])};
}

// x and y from two columns of one file, or from the files of --x and --y, with the same count of
// numbers. Two files are named by the options, never by their order among the operands: FILE FILE is
// a batch of two in every output format.
std::pair<Series, Series> readPoints(const CommandLine& commandLine) {
  const std::vector<std::string>& operands = commandLine.operands();
  const TextLayout layout = readLayout(commandLine);
  // Either option alone selects the two-file form, so a lone --x is told that its partner is
  // absent instead of being asked for a FILE.
  const bool named = commandLine.has("--x") || commandLine.has("--y");
  if (!named) {
    if (operands.size() != 1) commandLine.fail("expects FILE with columns x and y, or --x XFILE --y YFILE (\"-\" for standard input)");
    return readPointsOf(commandLine, operands.front());
  }
  if (!commandLine.has("--x") || !commandLine.has("--y")) commandLine.fail("--x XFILE and --y YFILE go together");
  if (!operands.empty()) commandLine.fail("--x and --y name the files of the points; no FILE goes beside them");
  if (commandLine.has("--columns")) commandLine.fail("--columns goes with one FILE; --x and --y take --column N");
  // Both options are known to be present by now, which the two dereferences depend on.
  const std::string xFile(*commandLine.text("--x"));
  const std::string yFile(*commandLine.text("--y"));
  // Standard input read for x leaves nothing for y.
  if (xFile == "-" && yFile == "-") commandLine.fail("standard input can be XFILE or YFILE, not both");
  // One layout and one column choice serve both files; there is no way here to pick a different
  // column for each.
  const ColumnChoice column = readColumn(commandLine);
  Series x = readSeries(xFile, layout, column);
  Series y = readSeries(yFile, layout, column);
  // Points are paired by position, x[i] with y[i], so unequal counts cannot be matched up. With 5
  // x values and 4 y values the run ends at the last line of y, and neither series is cut to fit.
  if (x.values.size() != y.values.size()) {
    throw Failure(kExitBadInput, y.where() + ": " + std::to_string(y.values.size()) + " y values for the " +
                                     std::to_string(x.values.size()) + " x values of " + x.source);
  }
  return {std::move(x), std::move(y)};
}

// Shared by the single fit and the batch, so that both read the options alike.
FitSettings readSettings(const CommandLine& commandLine) {
  FitSettings settings;
  // The order stays empty unless the option is given, and that emptiness is what selects the
  // straight line. So --order 1 is still reported as a polynomial, with a table of coefficients in
  // place of slope and intercept.
  if (commandLine.has("--order")) settings.order = commandLine.integer("--order", 0, 0);
  settings.residuals = commandLine.has("--residuals");
  settings.scaled = commandLine.has("--scaled");
  settings.nanPolicy = readNanPolicy(commandLine);
  if (settings.scaled && !settings.order) commandLine.fail("--scaled goes with --order K; the line is fitted as it is");
  return settings;
}

// Settings come before points, so --scaled without --order is refused before any input is opened
// or standard input is consumed.
std::vector<Report> runFit(const CommandLine& commandLine) {
  const FitSettings settings = readSettings(commandLine);
  const auto [x, y] = readPoints(commandLine);
  return fitReports(x, y, settings);
}

// Checks the options once for the whole batch and returns the function that fits one file. That
// function holds the command line by reference, so the command line must outlive it; the settings
// are local here and are therefore copied in.
FileReport fitOfFile(const CommandLine& commandLine) {
  const FitSettings settings = readSettings(commandLine);
  // A residual list is a second report, and fitReport hands back the first alone, so the list
  // would be lost without a word.
  if (settings.residuals) commandLine.fail("--residuals lists the points of one file, not a row of a batch");
  if (commandLine.has("--x") || commandLine.has("--y")) commandLine.fail("--x and --y name the two files of one fit, not a batch");
  // readPointsOf refuses --column too, but only once a file is being handled and in words meant
  // for a single FILE.
  if (commandLine.has("--column")) commandLine.fail("--column goes with --x and --y; the files of a batch take --columns X,Y");
  return [&commandLine, settings](const std::string& path) {
    const auto [x, y] = readPointsOf(commandLine, path);
    return fitReport(x, y, settings);
  };
}

// Appends the figures on the quality of the fit to the first report and, when `listed`, adds a
// second report with one row a point. The fit is taken by value so that its long vectors can be
// moved into that list.
void addResiduals(std::vector<Report>& reports, const Series& x, const Series& y, tolvuxu::measure::Fit residuals,
                  bool listed) {
  Report& fit = reports.front();
  fit.fields.push_back({"residual_rms", "residual RMS", residuals.residualRms});
  fit.fields.push_back({"largest_residual", "largest |residual|", residuals.largestResidual});
  fit.fields.push_back({"largest_residual_x", "  at x", residuals.largestResidualX});
  // The last member gives the reason when the figure has no value, as for R^2 when all y are
  // equal.
  fit.fields.push_back({"r_squared", "R^2", residuals.rSquared, residuals.rSquaredUnavailable});
  // One reason covers s and both uncertainties below, since all of them need at least one degree
  // of freedom: a line through 2 points has 2 - 2 = 0.
  const std::string& noFreedom = residuals.uncertaintyUnavailable;
  fit.fields.push_back({"residual_standard_error", "residual standard error s", residuals.residualStandardError, noFreedom});
  fit.fields.push_back({"degrees_of_freedom", "  degrees of freedom", residuals.degreesOfFreedom});
  // A polynomial has its uncertainties in the coefficient table that fitReports builds, so these
  // two fields are for the line alone.
  if (!residuals.order) {
    fit.fields.push_back({"slope_uncertainty", "u(slope)", residuals.slopeUncertainty, noFreedom});
    fit.fields.push_back({"intercept_uncertainty", "u(intercept)", residuals.interceptUncertainty, noFreedom});
  }
  fit.fields.push_back({"condition_number", "condition number", residuals.conditionNumber});
  if (!listed) return;
  Report list;
  list.command = "fit";
  // The list is a report of its own, so it repeats the source and header of the fit it belongs to.
  list.source = fit.source;
  list.headerLine = fit.headerLine;
  list.header = fit.header;
  list.title = "residuals of the " + fit.title;
  list.tableKey = "residuals";
  list.tableTitle = "residual = y - fitted";
  // x and y belong to the caller and are copied; the fitted values and residuals are this
  // function's own and are moved.
  list.columns.push_back({"x", "x", x.values});
  list.columns.push_back({"y", "y", y.values});
  list.columns.push_back({"fitted", "fitted", std::move(residuals.fitted)});
  list.columns.push_back({"residual", "residual", std::move(residuals.residuals)});
  // This may reallocate the vector and leave `fit` dangling, so it has to stay after the last use
  // of that reference.
  reports.push_back(std::move(list));
}

}  // namespace

// runFit makes the reports of a single fit, and fitOfFile supplies the function that makes the row
// of each file in a batch.
const Command kFitCommand = {
    "fit",
    "FILE... | --x XFILE --y YFILE | FOLDER",
    "least-squares straight line, or polynomial of a given order",
    "The least-squares line y = slope * x + intercept, or with --order K the polynomial\n"
    "c0 + c1 x + ... + cK x^K, through the points. The x and y values come from two columns of FILE\n"
    "(the first two, or --columns X,Y), or from --x XFILE and --y YFILE, which must hold as many\n"
    "numbers. Several FILEs are a batch, one row a file, in every output format.\n"
    "Beside the coefficients: the residuals r = y - f(x), f the line as slope * x + intercept or the\n"
    "polynomial by Horner's rule; their root mean square; the largest |r| and its x; and\n"
    "R^2 = 1 - sum r^2 / sum (y - mean y)^2, which has no value where y has no variance. With\n"
    "--residuals every point's residual.\n"
    "Then the type A uncertainty (the GUM): the residual standard error s, the root of sum r^2 /\n"
    "(n - p), on n - p degrees of freedom, p the number of coefficients, and the coefficients' standard\n"
    "uncertainties from s^2 (X^T X)^-1, taken from the triangular factor R of a QR of the design\n"
    "matrix; the condition number of R with unit columns, and a warning on standard error above 1e8.\n"
    "As many points as coefficients leave no degrees of freedom, and s and the uncertainties no value.\n"
    "With --scaled the polynomial is fitted in t = (2x - (max + min)) / (max - min), x mapped onto\n"
    "[-1, 1], its coefficients in t beside those of powers of x and its residuals from the fit in t.",
    withBatchOptions(withTextOptions({{"--order", "K", "fit a polynomial of degree K"},
                     {"--columns", "X,Y", "the columns of x and y in one FILE, by number or name (default 1,2)"},
                     {"--x", "XFILE", "read x from XFILE (with --y)"},
                     {"--y", "YFILE", "read y from YFILE (with --x)"},
                     {"--column", "N|NAME", "with --x and --y: read column N, or the one named NAME, of each"},
                     {"--residuals", "", "list every point's x, y, fitted value and residual"},
                     {"--scaled", "", "with --order: fit in t, x mapped onto [-1, 1]"},
                     kNanPolicyOption},
                    false)),
    runFit,
    fitOfFile,
};

// Keeps the first report and drops a residual list if there is one; fitOfFile refuses --residuals,
// so a batch loses nothing.
Report fitReport(const Series& x, const Series& y, const FitSettings& settings) {
  return std::move(fitReports(x, y, settings).front());
}

// Fits the points and builds the report in three steps: the coefficients here, the figures on
// residuals in addResiduals, then a note of the figures that have no value. The result holds the
// fit first and, with --residuals, the list second.
std::vector<Report> fitReports(const Series& x, const Series& y, const FitSettings& settings) {
  std::vector<Report> reports(1);
  Report& report = reports.front();
  report = reportOn("fit", settings.order ? "polynomial fit through" : "line fit through", x);
  // Columns of one file share a source, so y is named only when it was read from another file.
  if (x.source != y.source) report.title += ", y from " + y.source;
  // A point refused for a NaN or an infinity is named at the line of its x when that is the one.
  const auto place = [&](const tolvuxu::measure::Error& error) {
    const int64_t point = error.sample();
    // The range test must come before the index. If x and y are both not finite at the point, x is
    // named. Everything else goes to y, including an error that names no sample, for which whereOf
    // falls back on the last line of y.
    const bool atX = point >= 0 && static_cast<size_t>(point) < x.values.size() && !isfinite(x.values[static_cast<size_t>(point)]);
    return (atX ? x : y).whereOf(error);
  };
  // Called on the spot so that `fit` can be initialised from inside a try block. callMeasure does
  // not serve here, because the place to name depends on the error and on two series.
  tolvuxu::measure::Fit fit = [&] {
    try {
      return tolvuxu::measure::fit(x.values, y.values, {settings.order, settings.residuals, settings.scaled, settings.nanPolicy});
    } catch (const tolvuxu::measure::Error& error) {
      throw measureFailure(error, place(error));
    }
  }();
  // A warning leaves the figures standing: it goes to standard error, in one write for the rows of a
  // batch run side by side.
  if (!fit.warning.empty()) fputs(("tolvux: " + y.where() + ": warning: " + fit.warning + "\n").c_str(), stderr);
  if (!fit.order) {
    report.fields = {
        {"points", "points", fit.points},
        {"model", "model", std::string("y = slope * x + intercept")},
        {"slope", "slope", fit.slope},
        {"intercept", "intercept", fit.intercept},
    };
  } else {
    report.fields = {
        {"points", "points", fit.points},
        {"order", "order", int64_t{*fit.order}},
    };
    if (fit.scaled) {
      // The two ends are what a reader needs to evaluate the polynomial in t. With x from 10 to
      // 20, x = 15 gives t = (30 - 30) / 10 = 0 and x = 20 gives t = (40 - 30) / 10 = 1.
      report.fields.push_back({"scaled_low", "x mapped onto -1", fit.scaledLow});
      report.fields.push_back({"scaled_high", "x mapped onto 1", fit.scaledHigh});
    }
    report.tableKey = "coefficients";
    report.tableTitle = fit.scaled ? "coefficient of x^k and of t^k" : "coefficient of x^k";
    // One row for each power from 0 up: order 2 has three coefficients, so k runs 0, 1, 2.
    report.columns.push_back({"power", "k", indicesBelow(static_cast<int64_t>(fit.coefficients.size()))});
    report.columns.push_back({"coefficient", "coefficient", fit.coefficients});
    // Order 2 through 3 points leaves 3 - 3 = 0 degrees of freedom, and the column then carries
    // the reason in place of figures.
    report.columns.push_back({"uncertainty", "uncertainty", fit.uncertainties, fit.uncertaintyUnavailable});
    if (fit.scaled) report.columns.push_back({"scaled_coefficient", "of t^k", fit.scaledCoefficients});
  }
  // The fit is given away here, so all that the report takes from it must have been copied above.
  // `report` may dangle after this call, which is why the next line asks for front() again.
  addResiduals(reports, x, y, std::move(fit), settings.residuals);
  noteUnavailable(y.source, reports.front());
  return reports;
}

}  // namespace tolvux::internal
