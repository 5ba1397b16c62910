#pragma once
// A recording brought to the rate the analysis takes, while it is read:
// its channels mixed to one and, above that rate, low-pass filtered and
// thinned block by block, so that memory follows the analysis's needs and
// not the file's rate and channel count.

#include <cstddef>
#include <span>
#include <vector>

namespace tonarik {

// The pitch tracker hears up to 2,500 Hz; 48 kHz keeps its lags as fine as a
// studio recording's and a ten-minute take at 115 MB of samples.
inline constexpr int HighestAnalysisRate = 48000;

class AnalysisRateReducer {
 public:
  AnalysisRateReducer(int fileRate, int channels);

  // The rate of what push() gives: the file's, or its whole share that is
  // at most HighestAnalysisRate (rounded to a whole hertz).
  int outputRate() const { return m_outputRate; }

  // Appends to `out` the mono samples of `interleaved` (whole frames of the
  // file's channels) at the output rate; a sample that is no number counts as
  // silence.
  void push(std::span<const float> interleaved, std::vector<float>& out);
  // After the last push: the outputs that wait for samples past the end,
  // which count as silence.
  void finish(std::vector<float>& out);

 private:
  std::size_t m_channels;
  std::size_t m_factor;
  int m_outputRate;
  std::vector<float> m_taps;
  std::vector<float> m_pending;  // mono samples the next outputs still need
  std::size_t m_next = 0;        // where in m_pending the next output's filter starts
};

}  // namespace tonarik
