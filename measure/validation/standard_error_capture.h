// What this process writes to standard error while one call runs: the platform issues the library's
// diagnostic lines there (ssprintf), so a check can read the line a call issued.
//
// File descriptor 2 is pointed into a pipe for the call and back afterwards. A pipe rather than a
// temporary file: it needs no writable folder (the C runtime's tmpfile on Windows wants the root of
// the drive), and a diagnostic line, a few hundred bytes even with the platform's trace lines, fits
// its buffer many times over, so the writer cannot stall before the text is read.
#ifndef TOLVUXU_MEASURE_VALIDATION_STANDARD_ERROR_CAPTURE_H
#define TOLVUXU_MEASURE_VALIDATION_STANDARD_ERROR_CAPTURE_H

#include <stdio.h>

#include <string>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#else
#  include <unistd.h>
#endif

namespace tolvuxu::measure::internal::validation {

class StandardErrorCapture {
 public:
  StandardErrorCapture() {
    fflush(stderr);
    int ends[2];
#if defined(_WIN32)
    if (_pipe(ends, 65536, _O_BINARY) != 0) return;
#else
    if (pipe(ends) != 0) return;
#endif
    savedDescriptor_ = duplicate(2);
    if (savedDescriptor_ < 0 || duplicateOnto(ends[1], 2) != 0) {
      closeDescriptor(ends[0]);
      closeDescriptor(ends[1]);
      if (savedDescriptor_ >= 0) closeDescriptor(savedDescriptor_);
      savedDescriptor_ = -1;
      return;
    }
    closeDescriptor(ends[1]);
    readEnd_ = ends[0];
  }
  ~StandardErrorCapture() { finish(); }
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  // False when standard error could not be redirected; finish() then gives an empty text.
  bool capturing() const { return readEnd_ >= 0; }

  // Gives standard error back and returns what was written to it since the capture began, with the
  // C runtime's CR LF read as LF.
  std::string finish() {
    if (readEnd_ < 0) return {};
    fflush(stderr);
    // The pipe's last write end goes with this, so the reads below end at the text's end.
    duplicateOnto(savedDescriptor_, 2);
    closeDescriptor(savedDescriptor_);
    std::string text;
    char buffer[512];
    for (;;) {
      const int length = readDescriptor(readEnd_, buffer, sizeof buffer);
      if (length <= 0) break;
      text.append(buffer, static_cast<size_t>(length));
    }
    closeDescriptor(readEnd_);
    readEnd_ = -1;
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    }
    return lines;
  }

 private:
#if defined(_WIN32)
  static int duplicate(int descriptor) { return _dup(descriptor); }
  static int duplicateOnto(int descriptor, int target) { return _dup2(descriptor, target); }
  static int readDescriptor(int descriptor, char* buffer, unsigned size) { return _read(descriptor, buffer, size); }
  static void closeDescriptor(int descriptor) { _close(descriptor); }
#else
  static int duplicate(int descriptor) { return dup(descriptor); }
  static int duplicateOnto(int descriptor, int target) { return dup2(descriptor, target) < 0 ? -1 : 0; }
  static int readDescriptor(int descriptor, char* buffer, unsigned size) {
    return static_cast<int>(read(descriptor, buffer, size));
  }
  static void closeDescriptor(int descriptor) { close(descriptor); }
#endif

  int savedDescriptor_ = -1;
  int readEnd_ = -1;
};

}  // namespace tolvuxu::measure::internal::validation

#endif  // TOLVUXU_MEASURE_VALIDATION_STANDARD_ERROR_CAPTURE_H
