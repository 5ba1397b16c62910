// Mixing a recording to one channel and bringing it down to the analysis's rate.
#include "analysis_rate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tonarik {
namespace {

// Taps per step of the factor: a Blackman-windowed sinc of 32 steps passes
// the tracker's range untouched and keeps what would fold back 70 dB down.
constexpr std::size_t TapsPerStep = 32;
constexpr double PassedShareOfNyquist = 0.9;

std::vector<float> LowPassTaps(std::size_t factor) {
  const std::size_t count = TapsPerStep * factor + 1;
  const double cutoff = PassedShareOfNyquist * 0.5 / static_cast<double>(factor);  // cycles a sample
  const double middle = static_cast<double>(count - 1) / 2;
  std::vector<double> taps(count);
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double x = static_cast<double>(i) - middle;
    const double sinc = x == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * x) / (std::numbers::pi * x);
    const double phase = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count - 1);
    taps[i] = sinc * (0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase));
    sum += taps[i];
  }
  // A steady level passes at its own height.
  std::vector<float> normalised(count);
  for (std::size_t i = 0; i < count; ++i) normalised[i] = static_cast<float>(taps[i] / sum);
  return normalised;
}

}  // namespace

AnalysisRateReducer::AnalysisRateReducer(int fileRate, int channels)
    : m_channels(static_cast<std::size_t>(std::max(1, channels))),
      m_factor(static_cast<std::size_t>(std::max(1, (fileRate + HighestAnalysisRate - 1) / HighestAnalysisRate))),
      m_outputRate(static_cast<int>(std::lround(static_cast<double>(fileRate) / static_cast<double>(m_factor)))) {
  if (m_factor == 1) return;
  m_taps = LowPassTaps(m_factor);
  // Half a filter of silence before the first sample, so that output k is
  // centred on input k x factor, without a delay.
  m_pending.assign(m_taps.size() / 2, 0.0f);
}

void AnalysisRateReducer::push(std::span<const float> interleaved, std::vector<float>& out) {
  const std::size_t frames = interleaved.size() / m_channels;
  std::vector<float>& mono = m_factor == 1 ? out : m_pending;
  mono.reserve(mono.size() + frames);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    float sum = 0;
    for (std::size_t channel = 0; channel < m_channels; ++channel) {
      const float value = interleaved[frame * m_channels + channel];
      sum += std::isfinite(value) ? value : 0.0f;
    }
    mono.push_back(sum / static_cast<float>(m_channels));
  }
  if (m_factor == 1) return;
  const std::size_t taps = m_taps.size();
  for (; m_next + taps <= m_pending.size(); m_next += m_factor) {
    float sum = 0;
    for (std::size_t i = 0; i < taps; ++i) sum += m_taps[i] * m_pending[m_next + i];
    out.push_back(sum);
  }
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_next));
  m_next = 0;
}

void AnalysisRateReducer::finish(std::vector<float>& out) {
  if (m_factor == 1) return;
  const std::vector<float> silence(m_taps.size() / 2 * m_channels, 0.0f);
  push(silence, out);
}

}  // namespace tonarik
