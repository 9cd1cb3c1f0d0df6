// Transitions and pulses of a two-level waveform, by the terms and definitions of IEEE Std 181-2011
// (transitions, pulses and related waveforms), A the amplitude high - low:
//   state levels      low and high, from the core's histogram of the samples (the histogram method: each
//                     level the centre of its most populated bin) or given by the caller;
//   state bands       each level +- band, band = state_band % of A; a sample in neither is in no state;
//   reference levels  low + (p / 100) A for the low, mid and high percentages p (10, 50, 90);
//   transitions       by state occurrence: a transition runs from the last sample in one state's band
//                     to the first sample in the other's, so rising and falling ones alternate;
//   instants          each reference level's crossing inside the transition, interpolated linearly
//                     between the samples x[k-1] and x[k] around it, t = (k - 1) + (L - x[k-1]) /
//                     (x[k] - x[k-1]); of several crossings the first of the mid level, and of the
//                     other two the one nearest it: the last before it and the first after it;
//   duration          transition duration, the later of the low and high instants less the earlier;
//                     slew rate, the levels' difference (later less earlier) over the duration;
//   aberrations       post-transition, from the sample after the crossing nearer the final state to
//                     the next transition's start (or the last sample); pre-transition, from where
//                     the previous transition's post-transition interval begins (or the first sample)
//                     to the sample before the crossing nearer the initial state, so that what follows
//                     one transition is seen from the next as what precedes it. With a window of W samples, the pre-transition
//                     interval begins no earlier than W - 1 samples before the transition's start and
//                     the post-transition one ends no later than W - 1 samples after its end. Preshoot
//                     is the pre-transition extreme beyond the initial state, overshoot the
//                     post-transition extreme beyond the final state, undershoot the extreme short of
//                     it from the transition's end on (the samples before are still on the edge), each
//                     in percent of A (negative when no sample goes so far);
//   pulse duration    (width) the mid instant of the next transition less this one's: positive pulses
//                     begin with a rising transition, negative ones with a falling one;
//   period            the mid instant of the next like transition less this one's; frequency 1 / period.
// Times in seconds are those in samples over the sample rate. Means are sums in index order over
// their count.
#include <math.h>
#include <stdint.h>

#include <string>

#include "core_calls.h"
#include "histogram_levels.h"
#include "non_finite_samples.h"
#include "number_text.h"
#include "pulse.h"

namespace tolvuxu::measure::internal {
namespace {

constexpr const char* kFunction = "tolvm_pulses";

std::string shortest(double value) { return text::formatNumber(value, text::Notation::kShortest); }

[[noreturn]] void badOption(const std::string& message) {
  fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->" + message);
}

void checkOptions(const tolvm_pulse_options& options) {
  const double low = options.low_reference, mid = options.mid_reference, high = options.high_reference;
  const double band = options.state_band;
  if (!(band >= 0.0 && band < 50.0)) badOption("state_band is " + shortest(band) + ", not in 0..50 (percent)");
  if (!(low > band && low < mid && mid < high && high < 100.0 - band)) {
    badOption("low_reference, mid_reference and high_reference are " + shortest(low) + ", " + shortest(mid) + ", " +
              shortest(high) + ": they do not rise strictly between the state bands, " + shortest(band) + " to " +
              shortest(100.0 - band) + " percent");
  }
  if (options.window < 0) badOption("window is negative");
  const double rate = options.sample_rate;
  if (!(isnan(rate) || (isfinite(rate) && rate > 0.0))) badOption("sample_rate is neither NaN nor finite above 0");
  if (options.has_levels != 0 && !(isfinite(options.low) && isfinite(options.high) && options.low < options.high)) {
    badOption("low and high are " + shortest(options.low) + " and " + shortest(options.high) +
              ", not finite levels with low below high");
  }
}

struct Levels {
  int32_t bins;
  double low, high, amplitude;
};

Levels stateLevels(tolvuxu::ArrayView<const double> samples, const tolvm_pulse_options& options) {
  if (options.has_levels != 0) return {0, options.low, options.high, options.high - options.low};
  tolvuxu::StatusChain chain;
  const tolvuxu::StateLevels states = histogramLevels(chain, samples, options.bins, kFunction);
  callCore(countOf(static_cast<int64_t>(samples.size()), "sample") + " in " + countOf(options.bins, "bin"),
           [&] { chain.throwIfFailed(); });
  if (!isfinite(states.amplitude)) {
    fail(TOLVM_ERROR_BAD_INPUT, "the state levels " + shortest(states.low) + " and " + shortest(states.high) +
                                    " are further apart than a double reaches");
  }
  return {options.bins, states.low, states.high, states.amplitude};
}

// The low state, the high state, or neither.
enum class State { kNone, kLow, kHigh };

// The state occurrences: each transition's polarity, start and end.
std::vector<tolvm_transition> findTransitions(tolvuxu::ArrayView<const double> samples, double low, double high,
                                              double band) {
  std::vector<tolvm_transition> transitions;
  State state = State::kNone;
  int64_t last = -1;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double value = samples.data()[i];
    const State here = fabs(value - low) <= band ? State::kLow : fabs(value - high) <= band ? State::kHigh : State::kNone;
    if (here == State::kNone) continue;
    if (state != State::kNone && here != state) {
      tolvm_transition transition{};
      transition.polarity = here == State::kHigh ? 1 : -1;
      transition.start = last;
      transition.end = static_cast<int64_t>(i);
      transitions.push_back(transition);
    }
    state = here;
    last = static_cast<int64_t>(i);
  }
  return transitions;
}

// One transition's samples read in its own direction: whether a value has got as far as a level.
struct Direction {
  bool rising;
  bool reached(double value, double level) const { return rising ? value >= level : value <= level; }
};

double crossingInstant(tolvuxu::ArrayView<const double> x, int64_t k, double level) {
  const double before = x.data()[static_cast<size_t>(k - 1)];
  const double after = x.data()[static_cast<size_t>(k)];
  return static_cast<double>(k - 1) + (level - before) / (after - before);
}

double seconds(double samples, double rate) { return isnan(rate) ? NAN : samples / rate; }

double meanOf(double sum, int64_t count) { return count > 0 ? sum / static_cast<double>(count) : NAN; }

[[noreturn]] void notCrossed(double level) {
  fail(TOLVM_ERROR_BAD_INPUT, "a transition does not cross the reference level " + shortest(level));
}

// The instants, duration, slew rate and aberrations of transition `i`, whose neighbours bound its
// intervals; returns the sample after its crossing nearer the final state, where its post-transition
// interval and the next transition's pre-transition interval begin.
int64_t measureTransition(tolvuxu::ArrayView<const double> x, std::vector<tolvm_transition>& transitions, size_t i,
                          int64_t previousFar, const tolvm_pulse_result& levels, int64_t window) {
  tolvm_transition& transition = transitions[i];
  const Direction direction{transition.polarity > 0};
  const double nearLevel = direction.rising ? levels.low_reference : levels.high_reference;
  const double farLevel = direction.rising ? levels.high_reference : levels.low_reference;
  const double midLevel = levels.mid_reference;
  const int64_t start = transition.start, end = transition.end;

  int64_t kMid = start + 1;
  while (kMid <= end && !direction.reached(x.data()[static_cast<size_t>(kMid)], midLevel)) ++kMid;
  if (kMid > end) notCrossed(midLevel);
  int64_t kNear = kMid;
  while (kNear > start && !(direction.reached(x.data()[static_cast<size_t>(kNear)], nearLevel) &&
                            !direction.reached(x.data()[static_cast<size_t>(kNear - 1)], nearLevel))) {
    --kNear;
  }
  if (kNear == start) notCrossed(nearLevel);
  int64_t kFar = kMid;
  while (kFar <= end && !direction.reached(x.data()[static_cast<size_t>(kFar)], farLevel)) ++kFar;
  if (kFar > end) notCrossed(farLevel);

  const double nearInstant = crossingInstant(x, kNear, nearLevel);
  const double farInstant = crossingInstant(x, kFar, farLevel);
  transition.mid_instant = crossingInstant(x, kMid, midLevel);
  transition.low_instant = direction.rising ? nearInstant : farInstant;
  transition.high_instant = direction.rising ? farInstant : nearInstant;
  transition.duration = farInstant - nearInstant;
  transition.duration_seconds = seconds(transition.duration, levels.sample_rate);
  transition.slew_rate = (farLevel - nearLevel) / transition.duration;
  transition.slew_rate_seconds = (farLevel - nearLevel) / transition.duration_seconds;

  // The aberration intervals, [preFirst, kNear - 1] and [kFar, postLast], of which undershoot reads
  // [end, postLast].
  int64_t preFirst = i > 0 ? previousFar : 0;
  int64_t postLast = i + 1 < transitions.size() ? transitions[i + 1].start : static_cast<int64_t>(x.size()) - 1;
  if (window > 0) {
    if (start - (window - 1) > preFirst) preFirst = start - (window - 1);
    if (end + (window - 1) < postLast) postLast = end + (window - 1);
  }
  const double initial = direction.rising ? levels.low : levels.high;
  const double final = direction.rising ? levels.high : levels.low;
  // Extremes as the transition's direction sees them: beyond the initial state is against it, beyond
  // the final state along it.
  double against = initial, along = final, back = final;
  for (int64_t k = preFirst; k < kNear; ++k) {
    const double value = x.data()[static_cast<size_t>(k)];
    if (k == preFirst || direction.reached(against, value)) against = value;
  }
  for (int64_t k = kFar; k <= postLast; ++k) {
    const double value = x.data()[static_cast<size_t>(k)];
    if (k == kFar || direction.reached(value, along)) along = value;
    if (k >= end && (k == end || direction.reached(back, value))) back = value;
  }
  const bool rising = direction.rising;
  transition.preshoot = (rising ? initial - against : against - initial) / levels.amplitude * 100.0;
  transition.overshoot = (rising ? along - final : final - along) / levels.amplitude * 100.0;
  transition.undershoot = (rising ? final - back : back - final) / levels.amplitude * 100.0;
  return kFar;
}

}  // namespace

Pulses measurePulses(tolvuxu::ArrayView<const double> samples, const tolvm_pulse_options& options) {
  checkOptions(options);
  requireNanPolicy(options.nan_policy, kFunction);
  requirePositionalSamples(samples, options.nan_policy, kFunction,
                           "a NaN or an infinity lies in no state, and dropping samples would move the transitions",
                           false);
  const Levels levels = stateLevels(samples, options);

  Pulses pulses{};
  tolvm_pulse_result& result = pulses.result;
  result.size = sizeof result;
  result.samples = static_cast<int64_t>(samples.size());
  result.bins = levels.bins;
  result.low = levels.low;
  result.high = levels.high;
  result.amplitude = levels.amplitude;
  result.low_reference = levels.low + options.low_reference / 100.0 * levels.amplitude;
  result.mid_reference = levels.low + options.mid_reference / 100.0 * levels.amplitude;
  result.high_reference = levels.low + options.high_reference / 100.0 * levels.amplitude;
  result.band = options.state_band / 100.0 * levels.amplitude;
  result.sample_rate = options.sample_rate;

  std::vector<tolvm_transition>& transitions = pulses.transitions;
  transitions = findTransitions(samples, levels.low, levels.high, result.band);
  if (transitions.empty()) {
    fail(TOLVM_ERROR_BAD_INPUT, "no transition: no sample in the band of one state follows one in the other's (" +
                                    shortest(levels.low) + " and " + shortest(levels.high) + ", each +- " +
                                    shortest(result.band) + ")");
  }
  int64_t far = 0;
  for (size_t i = 0; i < transitions.size(); ++i) far = measureTransition(samples, transitions, i, far, result, options.window);

  double riseSum = 0.0, fallSum = 0.0, risingSlewSum = 0.0, fallingSlewSum = 0.0;
  double preshootSum = 0.0, overshootSum = 0.0, undershootSum = 0.0;
  double positiveSum = 0.0, negativeSum = 0.0, periodSum = 0.0;
  for (size_t i = 0; i < transitions.size(); ++i) {
    tolvm_transition& transition = transitions[i];
    const bool rising = transition.polarity > 0;
    transition.width = i + 1 < transitions.size() ? transitions[i + 1].mid_instant - transition.mid_instant : NAN;
    transition.period = i + 2 < transitions.size() ? transitions[i + 2].mid_instant - transition.mid_instant : NAN;
    if (rising) {
      ++result.rising_count;
      riseSum += transition.duration;
      risingSlewSum += transition.slew_rate;
    } else {
      ++result.falling_count;
      fallSum += transition.duration;
      fallingSlewSum += transition.slew_rate;
    }
    preshootSum += transition.preshoot;
    overshootSum += transition.overshoot;
    undershootSum += transition.undershoot;
    if (i + 1 < transitions.size()) {
      if (rising) {
        ++result.positive_pulses;
        positiveSum += transition.width;
      } else {
        ++result.negative_pulses;
        negativeSum += transition.width;
      }
    }
    if (i + 2 < transitions.size()) {
      ++result.periods;
      periodSum += transition.period;
    }
  }
  const double rate = options.sample_rate;
  const int64_t count = static_cast<int64_t>(transitions.size());
  result.transition_count = count;
  result.rise_time = meanOf(riseSum, result.rising_count);
  result.rise_time_seconds = seconds(result.rise_time, rate);
  result.fall_time = meanOf(fallSum, result.falling_count);
  result.fall_time_seconds = seconds(result.fall_time, rate);
  result.rising_slew_rate = meanOf(risingSlewSum, result.rising_count);
  result.falling_slew_rate = meanOf(fallingSlewSum, result.falling_count);
  result.preshoot = meanOf(preshootSum, count);
  result.overshoot = meanOf(overshootSum, count);
  result.undershoot = meanOf(undershootSum, count);
  result.positive_width = meanOf(positiveSum, result.positive_pulses);
  result.positive_width_seconds = seconds(result.positive_width, rate);
  result.negative_width = meanOf(negativeSum, result.negative_pulses);
  result.negative_width_seconds = seconds(result.negative_width, rate);
  result.period = meanOf(periodSum, result.periods);
  result.period_seconds = seconds(result.period, rate);
  result.frequency = 1.0 / result.period;
  result.frequency_hz = 1.0 / result.period_seconds;
  return pulses;
}

}  // namespace tolvuxu::measure::internal
