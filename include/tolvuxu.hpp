// tolvuxu for C++: the library's operations in the namespace tolvuxu, over the C entry points of
// tolvuxu.h. Header-only, C++17; with C++20 std::span ranges are taken as they are.
//
// Every function takes its arrays as ranges (ArrayView: a pointer and a size, std::vector, std::array,
// std::span, a C array) and gives its results by value. It checks that each range fits the count of
// its entry point, calls the status-chained entry point once with a status word of its own, and
// returns what the entry point wrote: the bits are the C call's, since nothing here computes.
//
// Failures:
//   - a range longer than the entry point's count takes: std::length_error, before the call;
//   - x and y of different lengths for a fit: std::invalid_argument, before the call;
//   - a negative status stored by the library: tolvuxu::Error, with the code and the entry point;
//   - a result vector that cannot be allocated: tolvuxu::Error with kStatusOutOfMemory, its message
//     naming the elements asked for ("cannot allocate 2147483647 int32 counts (8.0 GiB) for the
//     histogram"). A StatusChain records the same status and never lets std::bad_alloc out.
//   - samples (or points) that hold a NaN or an infinity: tolvuxu::NonFiniteError, before the call,
//     naming the first, unless the call's last argument, a NanPolicy, lets them through (kPropagate,
//     the library's defined IEEE results) or drops them (kOmit, where no result depends on the
//     samples' positions: the mean, deviation, duty cycle, state levels and fits; a window, a
//     transform and the DC and AC levels refuse kOmit with std::invalid_argument).
// Everything else the library decides: an empty range reaches it as a count of 0, a count that is no
// power of two reaches the transform, a negative order the polynomial fit, and each refuses with its
// own status. A StatusChain runs calls on one status word without exceptions, as the C interface does,
// and gives the library's results for every input, NaN and infinity among them; firstNonFinite()
// tells a caller of a chain where the first such sample is.
#ifndef TOLVUXU_HPP
#define TOLVUXU_HPP

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#if (__cplusplus >= 202002L || (defined(_MSVC_LANG) && _MSVC_LANG >= 202002L)) && defined(__has_include)
#  if __has_include(<span>)
#    include <span>
#    define TOLVUXU_HPP_SPAN 1
#  endif
#endif

#if defined(__cpp_exceptions) || defined(__EXCEPTIONS) || defined(_CPPUNWIND)
#  define TOLVUXU_HPP_EXCEPTIONS 1
#endif

#include "tolvuxu.h"
#include "vexaru.h"

namespace tolvuxu {

template <typename T>
class ArrayView;

namespace detail {

template <typename T>
using RemoveCvref = std::remove_cv_t<std::remove_reference_t<T>>;

// Ranges that only refer to elements they do not own, so that a temporary one may still be written
// through.
template <typename T>
struct IsView : std::false_type {};
template <typename T>
struct IsView<ArrayView<T>> : std::true_type {};
#if defined(TOLVUXU_HPP_SPAN)
template <typename T, size_t extent>
struct IsView<std::span<T, extent>> : std::true_type {};
#endif

template <typename Range, typename T, typename = void>
struct IsContiguousOf : std::false_type {};
template <typename Range, typename T>
struct IsContiguousOf<Range, T,
                      std::void_t<decltype(std::data(std::declval<Range&>())), decltype(std::size(std::declval<Range&>()))>>
    : std::bool_constant<std::is_convertible_v<decltype(std::data(std::declval<Range&>())), T*> &&
                         (std::is_const_v<T> || std::is_lvalue_reference_v<Range> || IsView<RemoveCvref<Range>>::value)> {
};

// "cannot allocate 2147483647 int32 counts (8.0 GiB) for the histogram": how the C++ layers say that
// storage for a result could not be had, `count` elements of `elementBytes` each.
inline std::string unallocated(uint64_t count, const char* elements, size_t elementBytes, const std::string& purpose) {
  const double bytes = static_cast<double>(count) * static_cast<double>(elementBytes);
  char size[32];
  if (bytes >= 1073741824.0) {
    snprintf(size, sizeof size, "%.1f GiB", bytes / 1073741824.0);
  } else {
    snprintf(size, sizeof size, "%.1f MiB", bytes / 1048576.0);
  }
  return "cannot allocate " + std::to_string(count) + " " + elements + " (" + size + ") for " + purpose;
}

}  // namespace detail

// A contiguous range of T that the caller owns: a pointer and a size, as Eigen's Map makes one of a
// raw array. Made implicitly from a std::vector, std::array, std::span, C array or any range with
// data() and size(); a range of non-const T only from one that can be written (not a temporary
// container).
template <typename T>
class ArrayView {
 public:
  constexpr ArrayView() noexcept = default;
  constexpr ArrayView(T* data, size_t size) noexcept : data_(data), size_(size) {}
  template <typename Range, typename = std::enable_if_t<!std::is_same_v<detail::RemoveCvref<Range>, ArrayView> &&
                                                        detail::IsContiguousOf<Range, T>::value>>
  constexpr ArrayView(Range&& range) noexcept  // implicit, as std::span's constructor from a range
      : data_(std::data(range)), size_(static_cast<size_t>(std::size(range))) {}

  constexpr T* data() const noexcept { return data_; }
  constexpr size_t size() const noexcept { return size_; }
  constexpr bool empty() const noexcept { return size_ == 0; }
  constexpr T* begin() const noexcept { return data_; }
  constexpr T* end() const noexcept { return data_ + size_; }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
};

// What a throwing function does with samples that hold a NaN or an infinity: refuses them naming the
// first (kRaise, the default), hands them to the library as they are (kPropagate), or drops them
// first where no result depends on the samples' positions (kOmit).
enum class NanPolicy { kRaise, kPropagate, kOmit };

// The index of the first sample that is a NaN or an infinity; none when every one is finite.
inline std::optional<size_t> firstNonFinite(ArrayView<const double> samples) noexcept {
  for (size_t i = 0; i < samples.size(); ++i) {
    if (!isfinite(samples.data()[i])) return i;
  }
  return std::nullopt;
}

// The low and high state levels, their difference and the histogram they came from.
struct StateLevels {
  double low;
  double high;
  double amplitude;
  std::vector<int32_t> histogram;
};

// The AC (RMS) and DC levels of a waveform through the Hanning window.
struct AcDc {
  double ac;
  double dc;
};

// The least-squares line y = slope * x + intercept.
struct Line {
  double slope;
  double intercept;
};

// A version of the library: the platform's 32-bit code, ordered as an unsigned integer, and its text
// ("18.6.0f0").
class Version {
 public:
  constexpr Version() noexcept = default;
  constexpr explicit Version(uint32_t code) noexcept : code_(code) {}
  explicit Version(const tSSVersion& version) noexcept : code_(version.getCode()) {}

  constexpr uint32_t code() const noexcept { return code_; }
  // The platform's text of the code.
  std::string text() const {
    char buffer[tSSVersion::kTextSize];
    tSSVersion(code_).toString(buffer);
    return buffer;
  }
  tSSVersion platformVersion() const noexcept { return tSSVersion(code_); }

  friend constexpr bool operator==(Version a, Version b) noexcept { return a.code_ == b.code_; }
  friend constexpr bool operator!=(Version a, Version b) noexcept { return a.code_ != b.code_; }
  friend constexpr bool operator<(Version a, Version b) noexcept { return a.code_ < b.code_; }
  friend constexpr bool operator<=(Version a, Version b) noexcept { return a.code_ <= b.code_; }
  friend constexpr bool operator>(Version a, Version b) noexcept { return a.code_ > b.code_; }
  friend constexpr bool operator>=(Version a, Version b) noexcept { return a.code_ >= b.code_; }

 private:
  uint32_t code_ = 0;
};

// A negative status that an entry point stored. what() names the entry point, the code, its name and
// its meaning: "nTOLVUX100_realFFT failed with status -50008 (kStatusInvalidCount: a count argument is
// out of its range)".
class Error : public std::runtime_error {
 public:
  // `function`, the entry point's name, must outlive the error (the wrapper passes literals).
  Error(int32_t code, const char* function)
      : std::runtime_error(describe(code, function != nullptr ? function : "", true)),
        code_(code),
        function_(function != nullptr ? function : ""),
        detailAt_(strlen(what())) {}
  // A status that the wrapper stored itself, with what it was about in place of the status's general
  // meaning: "nTOLVUX100_hanning failed with status -50352 (kStatusOutOfMemory): <detail>".
  Error(int32_t code, const char* function, const std::string& detail)
      : std::runtime_error(describe(code, function != nullptr ? function : "", false) + ": " + detail),
        code_(code),
        function_(function != nullptr ? function : ""),
        detailAt_(strlen(what()) - detail.size()) {}

  int32_t code() const noexcept { return code_; }
  const char* function() const noexcept { return function_; }
  // The wrapper's detail, the end of what(); empty for a status that the library stored.
  const char* detail() const noexcept { return what() + detailAt_; }

 private:
  static std::string describe(int32_t code, const char* function, bool meaning) {
    std::string text = std::string(function) + " failed with status " + std::to_string(code);
    const std::string name = tolvuxuStatusName(code);
    if (!name.empty()) text += " (" + name + (meaning ? std::string(": ") + tolvuxuStatusMeaning(code) : std::string()) + ")";
    return text;
  }

  int32_t code_;
  const char* function_;
  size_t detailAt_;
};

// Samples refused under NanPolicy::kRaise: "tolvuxu::mean: sample 2 is nan, not a finite number
// (NanPolicy::kPropagate lets it through, kOmit drops such samples)".
class NonFiniteError : public std::domain_error {
 public:
  // `function` must outlive the error (the wrapper passes literals); `what` names the range
  // ("sample", "x", "y"); `omits`: whether the function takes kOmit.
  NonFiniteError(const char* function, const char* what, size_t index, double value, bool omits)
      : std::domain_error(std::string(function) + ": " + what + " " + std::to_string(index) + " is " +
                          (isnan(value) ? "nan" : value > 0.0 ? "inf" : "-inf") + ", not a finite number (" +
                          (omits ? "NanPolicy::kPropagate lets it through, kOmit drops such samples)"
                                 : "NanPolicy::kPropagate lets it through)")),
        function_(function),
        index_(index) {}

  const char* function() const noexcept { return function_; }
  size_t index() const noexcept { return index_; }

 private:
  const char* function_;
  size_t index_;
};

// Runs calls on one status word, as the C interface's status-chained entry points do: a call made while
// the status is negative does nothing, so the first error wins and the chain is checked once at its
// end. A call of a failed chain gives NaN for a number and an empty vector, and leaves an in-place
// range as it was. A range too long for the entry point's count, or x and y of different lengths, is
// refused before the call with kStatusInvalidCount, and a result vector that cannot be allocated with
// kStatusOutOfMemory before the call (no std::bad_alloc leaves a chain, with or without exceptions);
// throwIfFailed() turns either into the exception that the free functions throw.
class StatusChain {
 public:
  constexpr StatusChain() noexcept = default;
  // A status carried over from earlier calls: a negative one makes every call of the chain do nothing.
  constexpr explicit StatusChain(int32_t status) noexcept : status_(status) {}

  constexpr int32_t status() const noexcept { return status_; }
  constexpr bool failed() const noexcept { return status_ < 0; }
  constexpr explicit operator bool() const noexcept { return !failed(); }
  // The entry point whose refusal made the chain fail; null while it has not, or when it was given a
  // negative status.
  constexpr const char* function() const noexcept { return function_; }

#if defined(TOLVUXU_HPP_EXCEPTIONS)
  // Throws what the free function of the failed call would have thrown: std::length_error or
  // std::invalid_argument for a range refused before the call, tolvuxu::Error otherwise (for storage
  // that could not be had, with the elements it was for).
  void throwIfFailed() const {
    if (!failed()) return;
    const char* const function = function_ != nullptr ? function_ : "an earlier call";
    if (refusal_ == Refusal::kTooLong) {
      throw std::length_error(std::string(function) + " takes at most " + std::to_string(sizes_[1]) +
                              " elements in a range, not " + std::to_string(sizes_[0]));
    }
    if (refusal_ == Refusal::kUnequalLengths) {
      throw std::invalid_argument(std::string(function) + " takes as many y values as x values, not " +
                                  std::to_string(sizes_[1]) + " y values for " + std::to_string(sizes_[0]) + " x values");
    }
    if (refusal_ == Refusal::kNoStorage) throw Error(status_, function, storageText());
    throw Error(status_, function);
  }
#endif

  // ---- Statistics ----

  // Arithmetic mean, one running sum in index order; an empty range gives NaN.
  double mean(ArrayView<const double> samples) {
    constexpr const char* kEntry = "nTOLVUX100_doubleMean";
    uint32_t count = 0;
    double result = kNoNumber;
    if (admit(kEntry, samples.size(), count)) {
      nTOLVUX100_doubleMean(in(samples), count, &result, &status_);
      record(kEntry);
    }
    return orNoNumber(result);
  }
  double mean(ArrayView<const int32_t> samples) {
    constexpr const char* kEntry = "nTOLVUX100_int32Mean";
    uint32_t count = 0;
    double result = kNoNumber;
    if (admit(kEntry, samples.size(), count)) {
      nTOLVUX100_int32Mean(in(samples), count, &result, &status_);
      record(kEntry);
    }
    return orNoNumber(result);
  }

  // Population standard deviation (divisor N); an empty range gives NaN.
  double standardDeviation(ArrayView<const double> samples) {
    constexpr const char* kEntry = "nTOLVUX100_populationStandardDeviation";
    uint32_t count = 0;
    double result = kNoNumber;
    if (admit(kEntry, samples.size(), count)) {
      nTOLVUX100_populationStandardDeviation(in(samples), count, &result, &status_);
      record(kEntry);
    }
    return orNoNumber(result);
  }

  // The fraction of samples not below the threshold; an empty range is refused.
  double dutyCycle(ArrayView<const double> samples, double threshold) {
    constexpr const char* kEntry = "nTOLVUX100_doubleDutyCycleWithThreshold";
    uint32_t count = 0;
    double result = kNoNumber;
    if (admit(kEntry, samples.size(), count)) {
      nTOLVUX100_doubleDutyCycleWithThreshold(in(samples), threshold, count, &result, &status_);
      record(kEntry);
    }
    return orNoNumber(result);
  }

  // State levels from a histogram of `bins` bins, which comes back with them.
  StateLevels stateLevels(ArrayView<const double> samples, int32_t bins) {
    constexpr const char* kEntry = "nTOLVUX100_findStateHisto";
    int32_t count = 0;
    StateLevels levels{kNoNumber, kNoNumber, kNoNumber, {}};
    if (!admit(kEntry, samples.size(), count)) return levels;
    if (bins > 0 && !obtain<int32_t>(kEntry, Storage::kHistogram, static_cast<size_t>(bins),
                                     [&] { levels.histogram.resize(static_cast<size_t>(bins)); })) {
      return levels;
    }
    // A bin count the library refuses still comes with a histogram to point at, so that it reports
    // the count and not a null pointer.
    int32_t noBin = 0;
    nTOLVUX100_findStateHisto(in(samples), count, bins, bins > 0 ? levels.histogram.data() : &noBin, &levels.high,
                              &levels.low, &levels.amplitude, &status_);
    if (record(kEntry)) levels = StateLevels{kNoNumber, kNoNumber, kNoNumber, {}};
    return levels;
  }

  // ---- Windows ----

  // The samples times the periodic cosine-sum window of the coefficients a0, a1, ...
  std::vector<double> cosineWindow(ArrayView<const double> samples, ArrayView<const double> coefficients) {
    constexpr const char* kEntry = "nTOLVUX100_genCosWin";
    int32_t count = 0;
    int32_t terms = 0;
    if (!admit(kEntry, samples.size(), count) || !admit(kEntry, coefficients.size(), terms)) return {};
    std::vector<double> windowed;
    if (!copied(kEntry, samples, windowed)) return {};
    nTOLVUX100_genCosWin(in(windowed), count, in(coefficients), terms, &status_);
    record(kEntry);
    return orEmpty(std::move(windowed));
  }
  void cosineWindowInPlace(ArrayView<double> samples, ArrayView<const double> coefficients) {
    constexpr const char* kEntry = "nTOLVUX100_genCosWin";
    int32_t count = 0;
    int32_t terms = 0;
    if (!admit(kEntry, samples.size(), count) || !admit(kEntry, coefficients.size(), terms)) return;
    nTOLVUX100_genCosWin(in(samples), count, in(coefficients), terms, &status_);
    record(kEntry);
  }

  // The samples times the periodic Hanning window (coefficients 0.5, 0.5).
  std::vector<double> hanning(ArrayView<const double> samples) {
    constexpr const char* kEntry = "nTOLVUX100_hanning";
    int32_t count = 0;
    if (!admit(kEntry, samples.size(), count)) return {};
    std::vector<double> windowed;
    if (!copied(kEntry, samples, windowed)) return {};
    nTOLVUX100_hanning(in(windowed), count, &status_);
    record(kEntry);
    return orEmpty(std::move(windowed));
  }
  void hanningInPlace(ArrayView<double> samples) {
    constexpr const char* kEntry = "nTOLVUX100_hanning";
    int32_t count = 0;
    if (!admit(kEntry, samples.size(), count)) return;
    nTOLVUX100_hanning(in(samples), count, &status_);
    record(kEntry);
  }

  // DC level through the Hanning window.
  double estimateDC(ArrayView<const double> samples) {
    constexpr const char* kEntry = "nTOLVUX100_estimateDC";
    uint32_t count = 0;
    double dc = kNoNumber;
    if (admit(kEntry, samples.size(), count)) {
      nTOLVUX100_estimateDC(in(samples), count, &dc, &status_);
      record(kEntry);
    }
    return orNoNumber(dc);
  }

  // AC (RMS) and DC levels through the Hanning window.
  AcDc estimateACDC(ArrayView<const double> samples) {
    constexpr const char* kEntry = "nTOLVUX100_estimateACDC";
    uint32_t count = 0;
    AcDc levels{kNoNumber, kNoNumber};
    if (!admit(kEntry, samples.size(), count)) return levels;
    nTOLVUX100_estimateACDC(in(samples), count, &levels.ac, &levels.dc, &status_);
    if (record(kEntry)) levels = AcDc{kNoNumber, kNoNumber};
    return levels;
  }

  // ---- Spectrum ----

  // The forward real FFT in the packed half-spectrum layout Re X0, ..., Re X(N/2), Im X(N/2-1), ...,
  // Im X1. The length must be a power of two; m is taken as its base-2 logarithm rounded down, so the
  // transform itself refuses any other length (fewer than two samples come back as they are).
  std::vector<double> realFFT(ArrayView<const double> samples) {
    constexpr const char* kEntry = "nTOLVUX100_realFFT";
    int32_t count = 0;
    if (!admit(kEntry, samples.size(), count)) return {};
    std::vector<double> packed;
    if (!copied(kEntry, samples, packed)) return {};
    nTOLVUX100_realFFT(in(packed), count, log2Below(count), &status_);
    record(kEntry);
    return orEmpty(std::move(packed));
  }
  void realFFTInPlace(ArrayView<double> data) {
    constexpr const char* kEntry = "nTOLVUX100_realFFT";
    int32_t count = 0;
    if (!admit(kEntry, data.size(), count)) return;
    nTOLVUX100_realFFT(in(data), count, log2Below(count), &status_);
    record(kEntry);
  }

  // The normalised two-sided power spectrum |Xk|^2 / N^2 of a power-of-two count of samples.
  std::vector<double> powerSpectrum(ArrayView<const double> samples) {
    constexpr const char* kEntry = "nTOLVUX100_computeSpectrum";
    int32_t count = 0;
    if (!admit(kEntry, samples.size(), count)) return {};
    std::vector<double> powers;
    if (!copied(kEntry, samples, powers)) return {};
    nTOLVUX100_computeSpectrum(in(powers), count, &status_);
    record(kEntry);
    return orEmpty(std::move(powers));
  }
  void powerSpectrumInPlace(ArrayView<double> data) {
    constexpr const char* kEntry = "nTOLVUX100_computeSpectrum";
    int32_t count = 0;
    if (!admit(kEntry, data.size(), count)) return;
    nTOLVUX100_computeSpectrum(in(data), count, &status_);
    record(kEntry);
  }

  // ---- Fits ----

  // The least-squares straight line through the points (x[i], y[i]).
  Line linearFit(ArrayView<const double> x, ArrayView<const double> y) {
    constexpr const char* kEntry = "nTOLVUX100_linearFitCoefFor";
    uint32_t count = 0;
    Line line{kNoNumber, kNoNumber};
    if (!admitPoints(kEntry, x.size(), y.size(), count)) return line;
    nTOLVUX100_linearFitCoefFor(in(x), in(y), count, &line.slope, &line.intercept, &status_);
    if (record(kEntry)) line = Line{kNoNumber, kNoNumber};
    return line;
  }

  // The least-squares polynomial of degree `order` through the points: order + 1 coefficients, the
  // coefficient of x^k at index k (lowest power first).
  std::vector<double> polyfit(ArrayView<const double> x, ArrayView<const double> y, int32_t order) {
    constexpr const char* kEntry = "nTOLVUX100_polyfit";
    int32_t count = 0;
    if (!admitPoints(kEntry, x.size(), y.size(), count)) return {};
    // The library refuses more coefficients than points, and a negative order, before it writes any:
    // those orders get one double to point at rather than a vector as long as they ask.
    const int64_t terms = int64_t{order} + 1;
    std::vector<double> coefficients;
    if (terms > 0 && terms <= count &&
        !obtain<double>(kEntry, Storage::kCoefficients, static_cast<size_t>(terms),
                        [&] { coefficients.resize(static_cast<size_t>(terms)); })) {
      return {};
    }
    double noCoefficient = 0.0;
    nTOLVUX100_polyfit(in(x), in(y), count, coefficients.empty() ? &noCoefficient : coefficients.data(), order,
                       &status_);
    record(kEntry);
    return orEmpty(std::move(coefficients));
  }

  // ---- Versions ----

  // Checks the caller's acceptable range [oldest, newest] against the library's; a failed check prints
  // the library's diagnostic line naming `component` (may be null).
  void checkVersion(Version oldest, Version newest, const char* component = nullptr) {
    constexpr const char* kEntry = "nTOLVUX100::compareVersion";
    if (failed()) return;
    nTOLVUX100::compareVersion(newest.platformVersion(), oldest.platformVersion(), status_, component);
    record(kEntry);
  }

 private:
  enum class Refusal : uint8_t { kNone, kByLibrary, kTooLong, kUnequalLengths, kNoStorage };
  // What a result vector that could not be had was for.
  enum class Storage : uint8_t { kCopy, kHistogram, kCoefficients };

  static constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

  // An empty container may hand out a null pointer, which the library refuses before it looks at the
  // count: an empty range gets a place to point at instead, so that the library judges its count of 0.
  // No entry point reads or writes an element of a range of 0.
  template <typename T>
  static T* in(ArrayView<T> range) noexcept {
    static std::remove_const_t<T> nothing{};
    return range.data() != nullptr || range.size() != 0 ? range.data() : &nothing;
  }
  static double* in(std::vector<double>& values) noexcept { return in(ArrayView<double>(values)); }

  // The base-2 logarithm of a positive count rounded down, 0 for counts below 2.
  static constexpr int32_t log2Below(int32_t count) noexcept {
    int32_t m = 0;
    for (uint32_t rest = static_cast<uint32_t>(count) >> 1; rest != 0; rest >>= 1) ++m;
    return m;
  }

  // Whether a call goes ahead: not after a failure, and only with a range that the count takes.
  template <typename Count>
  bool admit(const char* function, size_t size, Count& count) noexcept {
    if (failed()) return false;
    constexpr uintmax_t kLargest = static_cast<uintmax_t>(std::numeric_limits<Count>::max());
    if (static_cast<uintmax_t>(size) > kLargest) {
      refuse(function, Refusal::kTooLong, size, static_cast<size_t>(kLargest));
      return false;
    }
    count = static_cast<Count>(size);
    return true;
  }
  template <typename Count>
  bool admitPoints(const char* function, size_t xSize, size_t ySize, Count& count) noexcept {
    if (failed()) return false;
    if (xSize != ySize) {
      refuse(function, Refusal::kUnequalLengths, xSize, ySize);
      return false;
    }
    return admit(function, xSize, count);
  }
  // Runs `allocate`, which sizes a result vector to `count` elements of T, unless that storage cannot be
  // had: then kStatusOutOfMemory is recorded and false returned. With exceptions, std::bad_alloc (and
  // std::length_error, a count beyond the vector's reach) is caught; without them a failed allocation
  // would abort, so the storage is first asked of the non-throwing operator new and given back.
  template <typename T, typename Allocate>
  bool obtain(const char* function, Storage storage, size_t count, Allocate&& allocate) noexcept {
    const bool fits = count <= std::vector<T>().max_size();
#if defined(TOLVUXU_HPP_EXCEPTIONS)
    if (fits) {
      try {
        allocate();
        return true;
      } catch (const std::bad_alloc&) {
      } catch (const std::length_error&) {
      }
    }
#else
    void* const probe = fits ? ::operator new(count * sizeof(T), std::nothrow) : nullptr;
    if (probe != nullptr) {
      ::operator delete(probe);
      allocate();
      return true;
    }
#endif
    refuse(function, Refusal::kNoStorage, count, sizeof(T));
    status_ = kStatusOutOfMemory;
    storage_ = storage;
    return false;
  }
  // The copy of the samples that an operation works on and returns.
  bool copied(const char* function, ArrayView<const double> samples, std::vector<double>& copy) noexcept {
    return obtain<double>(function, Storage::kCopy, samples.size(), [&] { copy.assign(samples.begin(), samples.end()); });
  }
#if defined(TOLVUXU_HPP_EXCEPTIONS)
  std::string storageText() const {
    return detail::unallocated(sizes_[0], storage_ == Storage::kHistogram ? "int32 counts" : "doubles", sizes_[1],
                               storage_ == Storage::kHistogram      ? "the histogram"
                               : storage_ == Storage::kCoefficients ? "the coefficients"
                                                                    : "the copy of the samples");
  }
#endif

  void refuse(const char* function, Refusal refusal, size_t first, size_t second) noexcept {
    status_ = kStatusInvalidCount;
    function_ = function;
    refusal_ = refusal;
    sizes_[0] = first;
    sizes_[1] = second;
  }

  // After a call, which the chain made only while its status was not negative: whether the call
  // failed, its entry point kept as the one that refused.
  bool record(const char* function) noexcept {
    if (!failed()) return false;
    function_ = function;
    refusal_ = Refusal::kByLibrary;
    return true;
  }
  double orNoNumber(double result) const noexcept { return failed() ? kNoNumber : result; }
  std::vector<double> orEmpty(std::vector<double>&& result) const noexcept {
    if (failed()) result.clear();
    return std::move(result);
  }

  int32_t status_ = 0;
  const char* function_ = nullptr;
  Refusal refusal_ = Refusal::kNone;
  Storage storage_ = Storage::kCopy;
  size_t sizes_[2] = {0, 0};  // the range's size and the count's limit, the lengths, or elements and their size
};

// ---- The operations, each a chain of one call ----------------------------------------------------
// Each computes what the StatusChain member of its name computes, and throws where the chain would
// fail: std::length_error or std::invalid_argument before the call, tolvuxu::Error after it. Those of
// doubles take a NanPolicy last, kRaise by default: tolvuxu::NonFiniteError before the call.

// The library's version and the oldest version it is compatible with.
inline Version version() noexcept {
  int32_t unused = 0;
  return Version(nTOLVUX100::getCurrentVersion(unused));
}
inline Version oldestCompatibleVersion() noexcept {
  int32_t unused = 0;
  return Version(nTOLVUX100::getOldestCompatibleVersion(unused));
}

#if defined(TOLVUXU_HPP_EXCEPTIONS)
namespace detail {

// One call on a chain of its own, its failure thrown.
template <typename Call>
auto throwing(Call&& call) {
  StatusChain chain;
  if constexpr (std::is_void_v<decltype(call(chain))>) {
    call(chain);
    chain.throwIfFailed();
  } else {
    auto result = call(chain);
    chain.throwIfFailed();
    return result;
  }
}

// The samples a result that does not depend on positions is formed over under `policy`: all of them,
// or their finite ones in order (kOmit), copied into `kept` only when some are dropped; kRaise refuses
// a NaN or an infinity.
// Whether a range is scanned: one the chain would refuse unread, longer than `Count` takes or without
// its elements (a null pointer), goes to it as it is.
template <typename Count>
constexpr bool withinCount(ArrayView<const double> samples) noexcept {
  return samples.data() != nullptr &&
         static_cast<uintmax_t>(samples.size()) <= static_cast<uintmax_t>(std::numeric_limits<Count>::max());
}

template <typename Count>
ArrayView<const double> underPolicy(ArrayView<const double> samples, NanPolicy policy, const char* function,
                                    std::vector<double>& kept) {
  if (policy == NanPolicy::kPropagate || !withinCount<Count>(samples)) return samples;
  const std::optional<size_t> first = firstNonFinite(samples);
  if (!first) return samples;
  if (policy == NanPolicy::kRaise) throw NonFiniteError(function, "sample", *first, samples.data()[*first], true);
  for (double value : samples) {
    if (isfinite(value)) kept.push_back(value);
  }
  return {kept.data(), kept.size()};
}

// The check of a function whose results depend on where each sample lies: kOmit is refused.
template <typename Count>
void requirePositional(ArrayView<const double> samples, NanPolicy policy, const char* function) {
  if (policy == NanPolicy::kOmit) {
    throw std::invalid_argument(std::string(function) +
                                " refuses NanPolicy::kOmit: its results depend on the samples' positions, which "
                                "dropping samples would move");
  }
  if (policy == NanPolicy::kPropagate || !withinCount<Count>(samples)) return;
  if (const std::optional<size_t> first = firstNonFinite(samples)) {
    throw NonFiniteError(function, "sample", *first, samples.data()[*first], false);
  }
}

// The points of a fit under `policy`: all of them, or those whose x and y are both finite (kOmit);
// kRaise refuses the first point with either not finite, naming its x before its y. Points of unequal
// lengths go to the chain as they are, which refuses them.
struct Points {
  ArrayView<const double> x, y;
  std::vector<double> keptX, keptY;
};
template <typename Count>
void pointsUnderPolicy(Points& points, NanPolicy policy, const char* function) {
  if (policy == NanPolicy::kPropagate || points.x.size() != points.y.size() || !withinCount<Count>(points.x) || !withinCount<Count>(points.y)) return;
  const size_t n = points.x.size();
  for (size_t i = 0; i < n; ++i) {
    const double x = points.x.data()[i], y = points.y.data()[i];
    if (isfinite(x) && isfinite(y)) continue;
    if (policy == NanPolicy::kRaise) {
      throw isfinite(x) ? NonFiniteError(function, "y", i, y, true) : NonFiniteError(function, "x", i, x, true);
    }
    for (size_t k = 0; k < n; ++k) {
      if (!isfinite(points.x.data()[k]) || !isfinite(points.y.data()[k])) continue;
      points.keptX.push_back(points.x.data()[k]);
      points.keptY.push_back(points.y.data()[k]);
    }
    points.x = {points.keptX.data(), points.keptX.size()};
    points.y = {points.keptY.data(), points.keptY.size()};
    return;
  }
}

}  // namespace detail

inline double mean(ArrayView<const double> samples, NanPolicy policy = NanPolicy::kRaise) {
  std::vector<double> kept;
  const ArrayView<const double> used = detail::underPolicy<uint32_t>(samples, policy, "tolvuxu::mean", kept);
  return detail::throwing([&](StatusChain& chain) { return chain.mean(used); });
}
inline double mean(ArrayView<const int32_t> samples) {
  return detail::throwing([&](StatusChain& chain) { return chain.mean(samples); });
}
inline double standardDeviation(ArrayView<const double> samples, NanPolicy policy = NanPolicy::kRaise) {
  std::vector<double> kept;
  const ArrayView<const double> used = detail::underPolicy<uint32_t>(samples, policy, "tolvuxu::standardDeviation", kept);
  return detail::throwing([&](StatusChain& chain) { return chain.standardDeviation(used); });
}
inline double dutyCycle(ArrayView<const double> samples, double threshold, NanPolicy policy = NanPolicy::kRaise) {
  std::vector<double> kept;
  const ArrayView<const double> used = detail::underPolicy<uint32_t>(samples, policy, "tolvuxu::dutyCycle", kept);
  return detail::throwing([&](StatusChain& chain) { return chain.dutyCycle(used, threshold); });
}
inline StateLevels stateLevels(ArrayView<const double> samples, int32_t bins, NanPolicy policy = NanPolicy::kRaise) {
  std::vector<double> kept;
  const ArrayView<const double> used = detail::underPolicy<int32_t>(samples, policy, "tolvuxu::stateLevels", kept);
  return detail::throwing([&](StatusChain& chain) { return chain.stateLevels(used, bins); });
}

inline std::vector<double> cosineWindow(ArrayView<const double> samples, ArrayView<const double> coefficients, NanPolicy policy = NanPolicy::kRaise) {
  detail::requirePositional<int32_t>(samples, policy, "tolvuxu::cosineWindow");
  return detail::throwing([&](StatusChain& chain) { return chain.cosineWindow(samples, coefficients); });
}
inline void cosineWindowInPlace(ArrayView<double> samples, ArrayView<const double> coefficients, NanPolicy policy = NanPolicy::kRaise) {
  detail::requirePositional<int32_t>({samples.data(), samples.size()}, policy, "tolvuxu::cosineWindowInPlace");
  detail::throwing([&](StatusChain& chain) { chain.cosineWindowInPlace(samples, coefficients); });
}
inline std::vector<double> hanning(ArrayView<const double> samples, NanPolicy policy = NanPolicy::kRaise) {
  detail::requirePositional<int32_t>(samples, policy, "tolvuxu::hanning");
  return detail::throwing([&](StatusChain& chain) { return chain.hanning(samples); });
}
inline void hanningInPlace(ArrayView<double> samples, NanPolicy policy = NanPolicy::kRaise) {
  detail::requirePositional<int32_t>({samples.data(), samples.size()}, policy, "tolvuxu::hanningInPlace");
  detail::throwing([&](StatusChain& chain) { chain.hanningInPlace(samples); });
}
inline double estimateDC(ArrayView<const double> samples, NanPolicy policy = NanPolicy::kRaise) {
  detail::requirePositional<uint32_t>(samples, policy, "tolvuxu::estimateDC");
  return detail::throwing([&](StatusChain& chain) { return chain.estimateDC(samples); });
}
inline AcDc estimateACDC(ArrayView<const double> samples, NanPolicy policy = NanPolicy::kRaise) {
  detail::requirePositional<uint32_t>(samples, policy, "tolvuxu::estimateACDC");
  return detail::throwing([&](StatusChain& chain) { return chain.estimateACDC(samples); });
}

inline std::vector<double> realFFT(ArrayView<const double> samples, NanPolicy policy = NanPolicy::kRaise) {
  detail::requirePositional<int32_t>(samples, policy, "tolvuxu::realFFT");
  return detail::throwing([&](StatusChain& chain) { return chain.realFFT(samples); });
}
inline void realFFTInPlace(ArrayView<double> data, NanPolicy policy = NanPolicy::kRaise) {
  detail::requirePositional<int32_t>({data.data(), data.size()}, policy, "tolvuxu::realFFTInPlace");
  detail::throwing([&](StatusChain& chain) { chain.realFFTInPlace(data); });
}
inline std::vector<double> powerSpectrum(ArrayView<const double> samples, NanPolicy policy = NanPolicy::kRaise) {
  detail::requirePositional<int32_t>(samples, policy, "tolvuxu::powerSpectrum");
  return detail::throwing([&](StatusChain& chain) { return chain.powerSpectrum(samples); });
}
inline void powerSpectrumInPlace(ArrayView<double> data, NanPolicy policy = NanPolicy::kRaise) {
  detail::requirePositional<int32_t>({data.data(), data.size()}, policy, "tolvuxu::powerSpectrumInPlace");
  detail::throwing([&](StatusChain& chain) { chain.powerSpectrumInPlace(data); });
}

inline Line linearFit(ArrayView<const double> x, ArrayView<const double> y, NanPolicy policy = NanPolicy::kRaise) {
  detail::Points points{x, y, {}, {}};
  detail::pointsUnderPolicy<uint32_t>(points, policy, "tolvuxu::linearFit");
  return detail::throwing([&](StatusChain& chain) { return chain.linearFit(points.x, points.y); });
}
inline std::vector<double> polyfit(ArrayView<const double> x, ArrayView<const double> y, int32_t order,
                                   NanPolicy policy = NanPolicy::kRaise) {
  detail::Points points{x, y, {}, {}};
  detail::pointsUnderPolicy<int32_t>(points, policy, "tolvuxu::polyfit");
  return detail::throwing([&](StatusChain& chain) { return chain.polyfit(points.x, points.y, order); });
}

inline void checkVersion(Version oldest, Version newest, const char* component = nullptr) {
  detail::throwing([&](StatusChain& chain) { chain.checkVersion(oldest, newest, component); });
}
#endif  // TOLVUXU_HPP_EXCEPTIONS

}  // namespace tolvuxu

#endif  // TOLVUXU_HPP
