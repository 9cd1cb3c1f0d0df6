#include "report.h"

#include "failure.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string_view>

namespace tolvux::internal {
namespace {

size_t rowCount(const Column& column) {
  return std::visit([](const auto& cells) { return cells.size(); }, column.cells);
}

// ---- Tables for people ------------------------------------------------------------------------

std::string fieldText(const Field& field, Notation notation) {
  struct Visitor {
    Notation notation;
    std::string operator()(double value) const { return formatNumber(value, notation); }
    std::string operator()(int64_t value) const { return std::to_string(value); }
    std::string operator()(const std::string& value) const { return value; }
  };
  return std::visit(Visitor{notation}, field.value);
}

void appendCell(std::string& text, const Column& column, size_t row, Notation notation) {
  if (const auto* numbers = std::get_if<std::vector<double>>(&column.cells)) {
    appendNumber(text, (*numbers)[row], notation);
  } else {
    text += std::to_string(std::get<std::vector<int64_t>>(column.cells)[row]);
  }
}

void padTo(std::string& text, size_t width, size_t used) {
  if (used < width) text.append(width - used, ' ');
}

void renderTable(std::string& out, const Report& report, Notation notation) {
  out += oneLine(report.title);
  out += '\n';
  if (report.headerLine != 0) out += oneLine("  header line " + std::to_string(report.headerLine) + " passed over: " + report.header) + '\n';
  size_t labelWidth = 0;
  for (const Field& field : report.fields) labelWidth = std::max(labelWidth, field.label.size());
  for (const Field& field : report.fields) {
    out += "  ";
    out += field.label;
    padTo(out, labelWidth + 2, field.label.size());
    out += fieldText(field, notation);
    out += '\n';
  }
  if (report.columns.empty()) return;

  // Each cell is formatted twice, once for the widths and once for the text, rather than kept: a
  // transform's table can have millions of rows.
  const size_t rows = rowCount(report.columns.front());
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

void appendJsonValue(std::string& out, const Field& field, Notation notation) {
  if (const auto* number = std::get_if<double>(&field.value)) {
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
    if (const auto* numbers = std::get_if<std::vector<double>>(&column.cells)) {
      appendJsonNumber(out, (*numbers)[r], notation);
    } else {
      appendCell(out, column, r, notation);
    }
  }
  out += ']';
}

void renderJson(std::string& out, const Report& report, Notation notation, const std::string& indent) {
  const std::string inner = indent + "  ";
  out += "{\n" + inner + "\"command\": ";
  appendJsonString(out, report.command);
  if (!report.source.empty()) {
    out += ",\n" + inner + "\"source\": ";
    appendJsonString(out, report.source);
  }
  if (report.headerLine != 0) {
    out += ",\n" + inner + "\"header_line\": " + std::to_string(report.headerLine) + ",\n" + inner + "\"header\": ";
    appendJsonString(out, report.header);
  }
  for (const Field& field : report.fields) {
    out += ",\n" + inner;
    appendJsonString(out, field.key);
    out += ": ";
    appendJsonValue(out, field, notation);
  }
  if (!report.columns.empty()) {
    out += ",\n" + inner;
    appendJsonString(out, report.tableKey);
    out += ": {";
    for (size_t c = 0; c < report.columns.size(); ++c) {
      out += (c == 0 ? "\n" : ",\n") + inner + "  ";
      appendJsonString(out, report.columns[c].key);
      out += ": ";
      appendJsonColumn(out, report.columns[c], notation);
    }
    out += "\n" + inner + "}";
  }
  out += "\n" + indent + "}";
}

}  // namespace

std::string render(const std::vector<Report>& reports, OutputStyle style) {
  std::string out;
  if (!style.json) {
    for (size_t i = 0; i < reports.size(); ++i) {
      if (i != 0) out += '\n';
      renderTable(out, reports[i], style.notation);
    }
    return out;
  }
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

std::vector<std::string> rowKeys(const std::vector<Row>& rows) {
  std::vector<std::string> keys;
  for (const Row& row : rows) {
    for (const Field& field : row.fields) {
      if (std::find(keys.begin(), keys.end(), field.key) == keys.end()) keys.push_back(field.key);
    }
  }
  return keys;
}

const Field* fieldNamed(const Row& row, const std::string& key) {
  for (const Field& field : row.fields) {
    if (field.key == key) return &field;
  }
  return nullptr;
}

std::string csvCell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string cell = "\"";
  for (const char c : text) {
    if (c == '"') cell += '"';
    cell += c;
  }
  return cell + "\"";
}

}  // namespace

std::string renderRows(const std::vector<Row>& rows, OutputStyle style) {
  const std::vector<std::string> keys = rowKeys(rows);
  std::string out;
  if (style.json) {
    for (const Row& row : rows) {
      out += "{\"file\": ";
      appendJsonString(out, row.file);
      for (const Field& field : row.fields) {
        out += ", ";
        appendJsonString(out, field.key);
        out += ": ";
        appendJsonValue(out, field, style.notation);
      }
      if (!row.error.empty()) {
        out += ", \"error\": ";
        appendJsonString(out, row.error);
      }
      out += "}\n";
    }
    return out;
  }
  // The cells as text, a row of headings first; then CSV as it is, or the table aligned.
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> heading = {"file"};
  heading.insert(heading.end(), keys.begin(), keys.end());
  heading.push_back("error");
  cells.push_back(heading);
  for (const Row& row : rows) {
    std::vector<std::string> line = {style.csv ? row.file : oneLine(row.file)};
    for (const std::string& key : keys) {
      const Field* field = fieldNamed(row, key);
      line.push_back(field != nullptr ? fieldText(*field, style.notation) : "");
    }
    line.push_back(style.csv ? row.error : oneLine(row.error));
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
  // File names and messages left-aligned, numbers right-aligned; the error column only when a
  // file failed.
  bool anyError = false;
  for (const Row& row : rows) anyError = anyError || !row.error.empty();
  const size_t columns = heading.size() - (anyError ? 0 : 1);
  std::vector<size_t> widths(columns, 0);
  for (const std::vector<std::string>& line : cells) {
    for (size_t c = 0; c < columns; ++c) widths[c] = std::max(widths[c], line[c].size());
  }
  for (const std::vector<std::string>& line : cells) {
    std::string text;
    for (size_t c = 0; c < columns; ++c) {
      const bool left = c == 0 || c + 1 == heading.size();
      if (c != 0) text += "  ";
      if (!left) padTo(text, widths[c], line[c].size());
      text += line[c];
      if (left && c + 1 < columns) padTo(text, widths[c], line[c].size());
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out += text + '\n';
  }
  return out;
}

}  // namespace tolvux::internal
