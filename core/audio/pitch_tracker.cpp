// The YIN pitch tracker over a one-voice recording, frame by frame.
#include "pitch_tracker.h"

#include <algorithm>
#include <cmath>
#include <memory>

#ifdef TONARIK_HAVE_KISSFFT
#include <kiss_fftr.h>
#endif

namespace tonarik {
namespace {

constexpr double SilenceDb = -120;

// The difference function for one frame after another of the same size.
// Through kissfft (BSD; Debian's libkissfft-dev) the cost of a frame is
// three FFTs instead of window x lags products: a seventh of the time at
// 44,100 Hz (tonarik_recording_analysis_bench); a build without it sums
// directly.
class DifferenceCalculator {
 public:
  DifferenceCalculator(int window, int maxLag) : m_window(window), m_maxLag(maxLag) {
#ifdef TONARIK_HAVE_KISSFFT
    m_size = 2;
    while (m_size < window + maxLag) m_size *= 2;
    m_forward.reset(kiss_fftr_alloc(m_size, 0, nullptr, nullptr));
    m_inverse.reset(kiss_fftr_alloc(m_size, 1, nullptr, nullptr));
    m_time.resize(static_cast<std::size_t>(m_size));
    m_windowTransform.resize(static_cast<std::size_t>(m_size / 2 + 1));
    m_frameTransform.resize(static_cast<std::size_t>(m_size / 2 + 1));
#endif
  }

  // `samples` holds window + maxLag values; `out` gets maxLag + 1.
  void compute(std::span<const float> samples, std::vector<double>& out) {
    out.assign(static_cast<std::size_t>(m_maxLag) + 1, 0.0);
#ifdef TONARIK_HAVE_KISSFFT
    if (m_forward && m_inverse) {
      computeByFft(samples, out);
      return;
    }
#endif
    computeDirectly(samples, out);
  }

  void computeDirectly(std::span<const float> samples, std::vector<double>& out) const {
    out.assign(static_cast<std::size_t>(m_maxLag) + 1, 0.0);
    for (int lag = 1; lag <= m_maxLag; ++lag) {
      double sum = 0;
      for (int j = 0; j < m_window; ++j) {
        const double difference = static_cast<double>(samples[j]) - samples[j + lag];
        sum += difference * difference;
      }
      out[static_cast<std::size_t>(lag)] = sum;
    }
  }

 private:
#ifdef TONARIK_HAVE_KISSFFT
  // d(tau) = e(0) + e(tau) - 2 r(tau): the energies of the window at 0 and
  // at tau from running sums, the correlation r through the transforms of the
  // window and of the whole frame.
  void computeByFft(std::span<const float> samples, std::vector<double>& out) {
    const std::size_t total = static_cast<std::size_t>(m_window + m_maxLag);
    std::fill(m_time.begin(), m_time.end(), 0.0f);
    std::copy_n(samples.begin(), m_window, m_time.begin());
    kiss_fftr(m_forward.get(), m_time.data(), m_windowTransform.data());
    std::copy_n(samples.begin(), total, m_time.begin());
    kiss_fftr(m_forward.get(), m_time.data(), m_frameTransform.data());
    for (std::size_t k = 0; k < m_frameTransform.size(); ++k) {
      const kiss_fft_cpx a = m_windowTransform[k];
      const kiss_fft_cpx b = m_frameTransform[k];
      // conj(a) * b
      m_frameTransform[k] = {a.r * b.r + a.i * b.i, a.r * b.i - a.i * b.r};
    }
    kiss_fftri(m_inverse.get(), m_frameTransform.data(), m_time.data());

    double energyAtLag = 0;
    for (int j = 0; j < m_window; ++j) energyAtLag += static_cast<double>(samples[j]) * samples[j];
    const double energyAtZero = energyAtLag;
    const double scale = 1.0 / m_size;
    for (int lag = 1; lag <= m_maxLag; ++lag) {
      const double leaving = samples[lag - 1];
      const double entering = samples[lag + m_window - 1];
      energyAtLag += entering * entering - leaving * leaving;
      const double correlation = m_time[static_cast<std::size_t>(lag)] * scale;
      out[static_cast<std::size_t>(lag)] = std::max(0.0, energyAtZero + energyAtLag - 2 * correlation);
    }
  }

  struct FftFree {
    void operator()(kiss_fftr_state* state) const { kiss_fftr_free(state); }
  };
  int m_size = 0;
  std::unique_ptr<kiss_fftr_state, FftFree> m_forward;
  std::unique_ptr<kiss_fftr_state, FftFree> m_inverse;
  std::vector<kiss_fft_scalar> m_time;
  std::vector<kiss_fft_cpx> m_windowTransform;
  std::vector<kiss_fft_cpx> m_frameTransform;
#endif
  int m_window;
  int m_maxLag;
};

// The lag of the period and its normalised difference, from the
// difference function: the first dip under the threshold followed down to
// its bottom, else the deepest dip, refined between lags by a parabola.
struct PeriodEstimate {
  double lag = 0;
  double normalised = 1;
};

PeriodEstimate BestPeriod(const std::vector<double>& difference, int minLag, std::vector<double>& normalised,
                          double threshold) {
  const std::size_t size = difference.size();
  normalised.assign(size, 1.0);
  double running = 0;
  for (std::size_t lag = 1; lag < size; ++lag) {
    running += difference[lag];
    normalised[lag] = running > 0 ? difference[lag] * static_cast<double>(lag) / running : 1.0;
  }
  const std::size_t first = static_cast<std::size_t>(std::max(minLag, 1));
  if (first + 1 >= size) return {};
  std::size_t chosen = 0;
  for (std::size_t lag = first; lag < size; ++lag) {
    if (normalised[lag] < threshold) {
      while (lag + 1 < size && normalised[lag + 1] < normalised[lag]) ++lag;
      chosen = lag;
      break;
    }
  }
  if (chosen == 0) {
    chosen = first;
    for (std::size_t lag = first; lag < size; ++lag)
      if (normalised[lag] < normalised[chosen]) chosen = lag;
  }
  double lag = static_cast<double>(chosen);
  double value = normalised[chosen];
  if (chosen > first && chosen + 1 < size) {
    const double before = normalised[chosen - 1];
    const double after = normalised[chosen + 1];
    const double curvature = before - 2 * value + after;
    if (curvature > 0) {
      const double shift = std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5);
      lag += shift;
      value -= 0.25 * (before - after) * shift;
    }
  }
  return {lag, std::clamp(value, 0.0, 1.0)};
}

// Samples that are no number count as silence.
double SumOfSquares(std::span<const float> samples) {
  double sum = 0;
  for (const float value : samples)
    if (std::isfinite(value)) sum += static_cast<double>(value) * value;
  return sum;
}

}  // namespace

std::vector<double> DifferenceFunction(std::span<const float> samples, int window, int maxLag) {
  DifferenceCalculator calculator(window, maxLag);
  std::vector<double> out;
  calculator.compute(samples, out);
  return out;
}

std::vector<double> DifferenceFunctionDirect(std::span<const float> samples, int window, int maxLag) {
  DifferenceCalculator calculator(window, maxLag);
  std::vector<double> out;
  calculator.computeDirectly(samples, out);
  return out;
}

std::vector<PitchFrame> TrackPitch(std::span<const float> samples, int sampleRate, const PitchTrackerSettings& settings,
                                   const ProgressCallback& progress, const NormalisedDifferenceObserver& observe) {
  std::vector<PitchFrame> frames;
  if (sampleRate <= 0 || !(settings.lowestHz > 0) || !(settings.highestHz > settings.lowestHz)) return frames;
  const double rate = sampleRate;
  const int window = std::max(2, static_cast<int>(std::lround(settings.windowSeconds * rate)));
  const int hop = std::max(1, static_cast<int>(std::lround(settings.hopSeconds * rate)));
  const int maxLag = std::max(2, static_cast<int>(std::ceil(rate / settings.lowestHz)));
  const int minLag = std::max(1, static_cast<int>(std::floor(rate / settings.highestHz)));
  const std::size_t span = static_cast<std::size_t>(window + maxLag);
  if (samples.size() < span) return frames;

  // The RMS level in dB of `window` seconds around sample `middle`, summed
  // afresh for each frame: a few hundred products against the thousands of
  // the difference function, and no copy of the recording in doubles.
  const auto levelAround = [&](std::ptrdiff_t middle, double window) {
    const auto half = static_cast<std::ptrdiff_t>(std::max(1.0, window * rate / 2));
    const auto end = static_cast<std::ptrdiff_t>(samples.size());
    const auto from = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(middle - half, 0, end));
    const auto to = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(middle + half, 0, end));
    const double meanSquare =
        SumOfSquares(samples.subspan(from, to - from)) / static_cast<double>(std::max<std::size_t>(1, to - from));
    return meanSquare > 1e-12 ? std::max(SilenceDb, 10 * std::log10(meanSquare)) : SilenceDb;
  };

  // Samples that are no number count as silence rather than spoiling the sums.
  std::vector<float> clean;
  std::span<const float> input = samples;
  if (std::any_of(samples.begin(), samples.end(), [](float value) { return !std::isfinite(value); })) {
    clean.assign(samples.begin(), samples.end());
    for (float& value : clean)
      if (!std::isfinite(value)) value = 0;
    input = clean;
  }

  DifferenceCalculator calculator(window, maxLag);
  std::vector<double> difference;
  std::vector<double> normalised;
  const std::size_t count = (samples.size() - span) / static_cast<std::size_t>(hop) + 1;
  frames.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    if (progress && index % 512 == 0 && !progress(static_cast<double>(index) / static_cast<double>(count)))
      return frames;
    const std::size_t start = index * static_cast<std::size_t>(hop);
    PitchFrame frame;
    const double centre = static_cast<double>(start) + static_cast<double>(window) / 2;
    frame.timeSeconds = centre / rate;

    const auto middle = static_cast<std::ptrdiff_t>(centre);
    frame.levelDb = levelAround(middle, settings.levelWindowSeconds);
    frame.briefLevelDb = levelAround(middle, settings.briefLevelWindowSeconds);

    const std::span<const float> piece = input.subspan(start, span);
    if (SumOfSquares(piece) > 1e-12) {
      calculator.compute(piece, difference);
      const PeriodEstimate period = BestPeriod(difference, minLag, normalised, settings.threshold);
      if (observe) observe(index, normalised);
      if (period.lag > 0) {
        frame.frequencyHz = rate / period.lag;
        frame.periodicity = 1 - period.normalised;
      }
    }
    frames.push_back(frame);
  }
  if (progress) progress(1.0);
  return frames;
}

}  // namespace tonarik
