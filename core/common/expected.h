#pragma once
// A value, or the reason there is none: the one shape of every core result
// that can fail. It follows std::expected's names (has_value, value, error,
// value_or, operator*), which GCC 12 has only under -std=c++2b and clang 14,
// the fuzzing compiler, not at all; moving to it later is a rename.

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace tonarik {

// The failure side of an Expected, as in `return Unexpected(reason);`.
template <class E>
struct Unexpected {
  explicit Unexpected(E failure) : error(std::move(failure)) {}
  E error;
};

template <class T, class E>
class Expected {
 public:
  using value_type = T;
  using error_type = E;

  // A value-initialised T, as std::expected does.
  Expected() : m_state(std::in_place_index<0>) {}
  Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit, as std::expected
  template <class G, class = std::enable_if_t<std::is_constructible_v<E, G>>>
  Expected(Unexpected<G> failure) : m_state(std::in_place_index<1>, std::move(failure.error)) {}  // NOLINT

  bool has_value() const { return m_state.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & {
    assert(has_value());
    return std::get<0>(m_state);
  }
  const T& value() const& {
    assert(has_value());
    return std::get<0>(m_state);
  }
  T&& value() && {
    assert(has_value());
    return std::get<0>(std::move(m_state));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  template <class U>
  T value_or(U&& fallback) const& {
    return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
  }

  const E& error() const& {
    assert(!has_value());
    return std::get<1>(m_state);
  }
  E& error() & {
    assert(!has_value());
    return std::get<1>(m_state);
  }

  bool operator==(const Expected&) const = default;

 private:
  std::variant<T, E> m_state;
};

// A result with no value, only success or the reason of a failure.
struct Done {
  bool operator==(const Done&) const = default;
};

}  // namespace tonarik
