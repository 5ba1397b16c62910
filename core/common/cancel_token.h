#pragma once
// Stopping long work from another thread. Whoever starts the work keeps a
// CancelToken and asks it to stop; the work is handed a CancelCheck and
// looks at it in its main loops, often enough that it stops within 50 ms
// of work: a reader per part or per 4,096 events, the analysis per block,
// an encoder per block. A stop throws WorkCancelled, which unwinds the work
// to its entry point (ImportMelody, ReadCode), where it becomes a cancel.

#include <atomic>
#include <cstdint>

namespace tonarik {

// What unwinds stopped work to its entry point. No std::exception, so that
// no handler of failures on the way takes a stop for one.
struct WorkCancelled final {};

class CancelToken {
 public:
  void requestStop() noexcept { m_stop.store(true, std::memory_order_relaxed); }
  bool stopRequested() const noexcept { return m_stop.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> m_stop{false};
};

// What the work holds: a token's view, or none, which never stops.
class CancelCheck {
 public:
  // Loop steps between two looks at the token in step().
  static constexpr std::uint32_t StepsPerLook = 4096;

  CancelCheck() = default;
  CancelCheck(const CancelToken& token) : m_token(&token) {}  // NOLINT: a view, taken implicitly

  bool stopRequested() const noexcept { return m_token && m_token->stopRequested(); }
  void throwIfStopped() const {
    if (stopRequested()) throw WorkCancelled();
  }
  // For a loop over events: throwIfStopped once in StepsPerLook steps.
  void step() {
    if (++m_steps % StepsPerLook == 0) throwIfStopped();
  }

 private:
  const CancelToken* m_token = nullptr;
  std::uint32_t m_steps = 0;
};

}  // namespace tonarik
