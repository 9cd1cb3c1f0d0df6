/*
 * Turns finished reports into text, with two ways in. render prints whole reports, as tables for
 * people or as JSON, while renderRows prints a batch with one entry a file, as JSON objects, CSV
 * or an aligned table. Both build JSON objects with renderJson, and most helpers append to a
 * string that the caller owns. A figure's reason for having no value is looked at before the value
 * itself, and unavailableGroups gathers the reasons for every format, so tables, JSON and rows
 * agree on what is missing and why.
 */
#include "report.h"

#include "failure.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string_view>

namespace tolvux::internal {
namespace {

// The length comes from cells even when the column has a reason in unavailable, so such a column
// still needs an entry for each row to be shown with "no value" or null.
size_t rowCount(const Column& column) {
  return std::visit([](const auto& cells) { return cells.size(); }, column.cells);
}

// ---- Tables for people ------------------------------------------------------------------------

std::string fieldText(const Field& field, Notation notation) {
  // The reason in unavailable is not looked at here; callers test it first and call this only for
  // a field that has a value.
  struct Visitor {
    Notation notation;
    std::string operator()(double value) const { return formatNumber(value, notation); }
    std::string operator()(int64_t value) const { return std::to_string(value); }
    std::string operator()(const std::string& value) const { return value; }
  };
  return std::visit(Visitor{notation}, field.value);
}

// The reason is tested before cells is touched, so the entries of a column without values are
// never read. For the other columns, row must be below the column's length.
void appendCell(std::string& text, const Column& column, size_t row, Notation notation) {
  if (!column.unavailable.empty()) {
    text += "no value";
  } else if (const auto* numbers = std::get_if<std::vector<double>>(&column.cells)) {
    appendNumber(text, (*numbers)[row], notation);
  } else {
    text += std::to_string(std::get<std::vector<int64_t>>(column.cells)[row]);
  }
}

void padTo(std::string& text, size_t width, size_t used) {
  // The test keeps the unsigned subtraction from wrapping: width 4 with 6 used would otherwise ask
  // for an enormous number of spaces.
  if (used < width) text.append(width - used, ' ');
}

void renderTable(std::string& out, const Report& report, Notation notation) {
  out += oneLine(report.title);
  out += '\n';
  if (report.headerLine != 0) out += oneLine("  header line " + std::to_string(report.headerLine) + " passed over: " + report.header) + '\n';
  // The longest label has to be known before the first line is written. With a longest label of 9,
  // a label of 4 gets 7 spaces, so all values start in the same column, two past the longest
  // label.
  size_t labelWidth = 0;
  for (const Field& field : report.fields) labelWidth = std::max(labelWidth, field.label.size());
  for (const Field& field : report.fields) {
    out += "  ";
    out += field.label;
    padTo(out, labelWidth + 2, field.label.size());
    out += field.unavailable.empty() ? fieldText(field, notation) : "no value";
    out += '\n';
  }
  // figuresOf adds the columns that have no values to the fields, so one line can name both when
  // they share a reason. The argument true asks for the labels people read rather than the JSON
  // keys.
  for (const UnavailableGroup& group : unavailableGroups(figuresOf(report), true)) {
    std::string names;
    for (const std::string& name : group.names) names += (names.empty() ? "" : ", ") + name;
    out += "  no value for " + names + ": " + oneLine(group.reason) + "\n";
  }
  // Leaving here also keeps front() below from being called on an empty vector.
  if (report.columns.empty()) return;

  // Each cell is formatted twice, once for the widths and once for the text, rather than kept: a
  // transform's table can have millions of rows.
  const size_t rows = rowCount(report.columns.front());
  // The row count of the first column is used for all of them, so a shorter column with values
  // would be read past its end.
  std::vector<size_t> widths(report.columns.size());
  std::string cell;
  for (size_t c = 0; c < report.columns.size(); ++c) {
    widths[c] = report.columns[c].heading.size();
    for (size_t r = 0; r < rows; ++r) {
      cell.clear();
      appendCell(cell, report.columns[c], r, notation);
      widths[c] = std::max(widths[c], cell.size());
    }
  }
  if (!report.fields.empty()) out += '\n';
  out += report.tableTitle;
  out += '\n';
  // Headings and numbers are right-aligned, so that the digits of a column line up.
  for (size_t c = 0; c < report.columns.size(); ++c) {
    padTo(out, widths[c] + 2, report.columns[c].heading.size());
    out += report.columns[c].heading;
  }
  out += '\n';
  for (size_t r = 0; r < rows; ++r) {
    for (size_t c = 0; c < report.columns.size(); ++c) {
      cell.clear();
      appendCell(cell, report.columns[c], r, notation);
      padTo(out, widths[c] + 2, cell.size());
      out += cell;
    }
    out += '\n';
  }
}

// ---- JSON for programs ------------------------------------------------------------------------

}  // namespace

namespace {

// JSON has no infinities, NaNs or hexadecimal numbers: those are written as strings ("inf", "nan",
// "0x1.8p+0"), and finite values in the shortest notation as plain numbers.
void appendJsonNumber(std::string& out, double value, Notation notation) {
  const bool asString = notation == Notation::kExact || !isfinite(value);
  if (asString) out += '"';
  appendNumber(out, value, notation);
  if (asString) out += '"';
}

// The reason is tested first, so whatever stands in value for a figure without one is not printed.
void appendJsonValue(std::string& out, const Field& field, Notation notation) {
  if (!field.unavailable.empty()) {
    out += "null";
  } else if (const auto* number = std::get_if<double>(&field.value)) {
    appendJsonNumber(out, *number, notation);
  } else if (const auto* integer = std::get_if<int64_t>(&field.value)) {
    out += std::to_string(*integer);
  } else {
    appendJsonString(out, std::get<std::string>(field.value));
  }
}

void appendJsonColumn(std::string& out, const Column& column, Notation notation) {
  out += '[';
  const size_t rows = rowCount(column);
  for (size_t r = 0; r < rows; ++r) {
    if (r != 0) out += ", ";
    if (!column.unavailable.empty()) {
      out += "null";
    } else if (const auto* numbers = std::get_if<std::vector<double>>(&column.cells)) {
      appendJsonNumber(out, (*numbers)[r], notation);
    } else {
      // The two cases above have taken the columns without values and the doubles, so appendCell
      // can only reach its integer branch here.
      appendCell(out, column, r, notation);
    }
  }
  out += ']';
}

// A report as a JSON object: over lines below `indent`, or on one line with `file` first for a
// batch's row.
void renderJson(std::string& out, const Report& report, Notation notation, const std::string& indent,
                const std::string* file = nullptr) {
  // Passing a file name is what selects the compact layout; there is no separate flag for it.
  const bool oneLine = file != nullptr;
  const std::string inner = indent + "  ";
  // The separator is written before a member rather than after it, so no trailing comma can arise.
  // This works because "command" is written every time, so the members after it have something to
  // follow.
  const std::string next = oneLine ? ", " : ",\n" + inner;
  out += oneLine ? "{" : "{\n" + inner;
  if (oneLine) {
    out += "\"file\": ";
    appendJsonString(out, *file);
    out += next;
  }
  out += "\"command\": ";
  appendJsonString(out, report.command);
  if (!report.source.empty()) {
    out += next + "\"source\": ";
    appendJsonString(out, report.source);
  }
  if (report.headerLine != 0) {
    out += ",\n" + inner + "\"header_line\": " + std::to_string(report.headerLine) + ",\n" + inner + "\"header\": ";
    appendJsonString(out, report.header);
  }
  for (const Field& field : report.fields) {
    out += next;
    appendJsonString(out, field.key);
    out += ": ";
    appendJsonValue(out, field, notation);
  }
  const std::vector<UnavailableGroup> groups = unavailableGroups(figuresOf(report), false);
  if (!groups.empty()) {
    out += next + "\"unavailable\": {";
    // The flag lives outside both loops because the keys of all groups go into one flat object: a
    // comma is needed between the last key of one group and the first of the next, as well as
    // within a group.
    bool first = true;
    for (const UnavailableGroup& group : groups) {
      for (const std::string& key : group.names) {
        out += first ? (oneLine ? "" : "\n" + inner + "  ") : (oneLine ? ", " : ",\n" + inner + "  ");
        first = false;
        appendJsonString(out, key);
        out += ": ";
        appendJsonString(out, group.reason);
      }
    }
    out += oneLine ? "}" : "\n" + inner + "}";
  }
  if (!report.columns.empty()) {
    out += next;
    appendJsonString(out, report.tableKey);
    out += ": {";
    // The table is written column by column, each key with an array of its cells, and not as an
    // array of rows. A cell's place in its array is its row.
    for (size_t c = 0; c < report.columns.size(); ++c) {
      out += c == 0 ? (oneLine ? "" : "\n" + inner + "  ") : (oneLine ? ", " : ",\n" + inner + "  ");
      appendJsonString(out, report.columns[c].key);
      out += ": ";
      appendJsonColumn(out, report.columns[c], notation);
    }
    out += oneLine ? "}" : "\n" + inner + "}";
  }
  out += oneLine ? "}" : "\n" + indent + "}";
}

}  // namespace

std::vector<Field> figuresOf(const Report& report) {
  std::vector<Field> figures = report.fields;
  for (const Column& column : report.columns) {
    // NAN only fills the place of the value; the reason beside it is what the grouping reads.
    if (!column.unavailable.empty()) figures.push_back({column.key, column.heading, NAN, column.unavailable});
  }
  return figures;
}

// A linear search by reason keeps the groups in the order first met. If low and high share one
// reason and threshold has another, the result is two groups, the first naming low and high.
std::vector<UnavailableGroup> unavailableGroups(const std::vector<Field>& fields, bool labels) {
  std::vector<UnavailableGroup> groups;
  for (const Field& field : fields) {
    if (field.unavailable.empty()) continue;
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const UnavailableGroup& one) { return one.reason == field.unavailable; });
    // insert may move the vector's storage, so the iterator it returns has to replace the old one
    // before names is used.
    if (group == groups.end()) group = groups.insert(groups.end(), UnavailableGroup{{}, field.unavailable});
    group->names.push_back(labels ? field.label : field.key);
  }
  return groups;
}

std::string render(const std::vector<Report>& reports, OutputStyle style) {
  std::string out;
  if (!style.json) {
    for (size_t i = 0; i < reports.size(); ++i) {
      if (i != 0) out += '\n';
      renderTable(out, reports[i], style.notation);
    }
    return out;
  }
  // A single report is a bare object, so a reader must expect either an object or an array. An
  // empty list takes the array branch and gives brackets with nothing between them, while the
  // table branch above gives an empty string.
  if (reports.size() == 1) {
    renderJson(out, reports.front(), style.notation, "");
  } else {
    out += "[\n";
    for (size_t i = 0; i < reports.size(); ++i) {
      out += i == 0 ? "  " : ",\n  ";
      renderJson(out, reports[i], style.notation, "  ");
    }
    out += "\n]";
  }
  out += '\n';
  return out;
}

namespace {

// A report as the members of one row: its fields, and of its table what sums the file up: a
// polynomial's coefficients c0, c1, ... with their uncertainties u0, u1, ..., and the strongest peak
// of a spectrum.
std::vector<Field> rowFields(const Report& report) {
  std::vector<Field> fields = report.fields;
  if (report.columns.empty()) return fields;
  // The return type is spelled out because the two returns have different types, double and
  // int64_t, and both must become a Field::Value.
  const auto cellOf = [](const Column& column, size_t r) -> Field::Value {
    if (const auto* numbers = std::get_if<std::vector<double>>(&column.cells)) return (*numbers)[r];
    return std::get<std::vector<int64_t>>(column.cells)[r];
  };
  if (report.tableKey == "coefficients") {
    // The outer loop runs over the prefixes, so all coefficients come before all uncertainties
    // whatever the order of the columns: three terms give c0, c1, c2, u0, u1, u2. Each member
    // takes its column's reason along, so a column without values leaves blank cells and is listed
    // among the reasons.
    for (const auto& [columnKey, prefix] : {std::pair<const char*, const char*>{"coefficient", "c"}, {"uncertainty", "u"}}) {
      for (const Column& column : report.columns) {
        if (column.key != columnKey) continue;
        const size_t count = rowCount(column);
        for (size_t k = 0; k < count; ++k) {
          fields.push_back({prefix + std::to_string(k), "", cellOf(column, k), column.unavailable});
        }
      }
    }
  } else if (report.tableKey == "peaks" && rowCount(report.columns.front()) > 0) {
    // Row 0 is taken as the strongest peak, which holds only if the table lists its peaks from the
    // strongest down.
    for (const Column& column : report.columns) {
      fields.push_back({"peak_" + column.key, "", cellOf(column, 0), column.unavailable});
    }
  }
  return fields;
}

// Returns null when the row has no such member, which is usual when the reports of a batch differ.
// The pointer leads into fields and lasts only as long as that vector is left unchanged.
const Field* fieldNamed(const std::vector<Field>& fields, const std::string& key) {
  for (const Field& field : fields) {
    if (field.key == key) return &field;
  }
  return nullptr;
}

// Quotes only where a comma, quote or line break requires it, and doubles the quotes inside: say
// "hi" becomes "say ""hi""".
std::string csvCell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string cell = "\"";
  for (const char c : text) {
    if (c == '"') cell += '"';
    cell += c;
  }
  return cell + "\"";
}

// "low, high: reason; threshold: reason".
std::string unavailableCell(const std::vector<Field>& fields) {
  std::string cell;
  for (const UnavailableGroup& group : unavailableGroups(fields, false)) {
    if (!cell.empty()) cell += "; ";
    for (size_t k = 0; k < group.names.size(); ++k) cell += (k == 0 ? "" : ", ") + group.names[k];
    cell += ": " + group.reason;
  }
  return cell;
}

}  // namespace

std::string renderRows(const std::vector<Row>& rows, OutputStyle style) {
  std::string out;
  if (style.json) {
    // JSON rows are written as they come, since each carries its own keys. The other two formats
    // need a first pass over all rows, because the heading is the union of their keys.
    for (const Row& row : rows) {
      if (row.error.empty()) {
        renderJson(out, row.report, style.notation, "", &row.file);
      } else {
        out += "{\"file\": ";
        appendJsonString(out, row.file);
        out += ", \"command\": ";
        // A failed row still takes its command from its report, so whoever builds the row must set
        // report.command along with the error.
        appendJsonString(out, row.report.command);
        out += ", \"error\": ";
        appendJsonString(out, row.error);
        out += "}";
      }
      out += "\n";
    }
    return out;
  }
  std::vector<std::vector<Field>> fields;
  std::vector<std::string> keys;
  std::vector<std::string> unavailable;
  bool anyUnavailable = false;
  bool anyError = false;
  for (const Row& row : rows) {
    // A failed file still gets an entry, an empty one, so that fields[r] and unavailable[r] go on
    // matching rows[r].
    fields.push_back(row.error.empty() ? rowFields(row.report) : std::vector<Field>{});
    for (const Field& field : fields.back()) {
      if (std::find(keys.begin(), keys.end(), field.key) == keys.end()) keys.push_back(field.key);
    }
    unavailable.push_back(unavailableCell(fields.back()));
    anyUnavailable = anyUnavailable || !unavailable.back().empty();
    anyError = anyError || !row.error.empty();
  }
  // The cells as text, a row of headings first; then CSV as it is, or the table aligned. The column
  // of reasons only when a figure has no value; CSV keeps its error column.
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> heading = {"file"};
  heading.insert(heading.end(), keys.begin(), keys.end());
  if (anyUnavailable) heading.push_back("unavailable");
  const bool errorColumn = style.csv || anyError;
  if (errorColumn) heading.push_back("error");
  cells.push_back(heading);
  for (size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    // CSV keeps the text as it is, since csvCell can quote a line break; the aligned table has one
    // line a row, so its text goes through oneLine first. The reasons and errors below are treated
    // the same way.
    std::vector<std::string> line = {style.csv ? row.file : oneLine(row.file)};
    for (const std::string& key : keys) {
      const Field* field = fieldNamed(fields[r], key);
      // A blank cell means either that this file's report lacks the key or that the figure has no
      // value; in the second case the reason is in the "unavailable" column.
      line.push_back(field != nullptr && field->unavailable.empty() ? fieldText(*field, style.notation) : "");
    }
    if (anyUnavailable) line.push_back(style.csv ? unavailable[r] : oneLine(unavailable[r]));
    if (errorColumn) line.push_back(style.csv ? row.error : oneLine(row.error));
    cells.push_back(std::move(line));
  }
  if (style.csv) {
    for (const std::vector<std::string>& line : cells) {
      for (size_t c = 0; c < line.size(); ++c) {
        if (c != 0) out += ',';
        out += csvCell(line[c]);
      }
      out += '\n';
    }
    return out;
  }
  // File names and messages left-aligned, numbers right-aligned.
  const size_t columns = heading.size();
  // Column 0 is the file and the keys follow it, so with three keys columns 1 to 3 are
  // right-aligned and those from 4 on hold reasons or errors.
  const size_t firstText = 1 + keys.size();
  std::vector<size_t> widths(columns, 0);
  for (const std::vector<std::string>& line : cells) {
    // Each line was built under the same two conditions as the heading, so it has exactly as many
    // cells and line[c] exists.
    for (size_t c = 0; c < columns; ++c) widths[c] = std::max(widths[c], line[c].size());
  }
  for (const std::vector<std::string>& line : cells) {
    std::string text;
    for (size_t c = 0; c < columns; ++c) {
      const bool left = c == 0 || c >= firstText;
      if (c != 0) text += "  ";
      if (!left) padTo(text, widths[c], line[c].size());
      text += line[c];
      // The last column is not padded, and the trimming below removes the spaces that blank cells
      // leave at the end of a line.
      if (left && c + 1 < columns) padTo(text, widths[c], line[c].size());
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out += text + '\n';
  }
  return out;
}

}  // namespace tolvux::internal
