#pragma once
// What an operation that can fail hands back: its value, or a failure whose reason is always
// Reason(), with a kind beside it where a caller needs one. Header-only; a plain value, any
// thread.

#include <QString>

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace vt::core {

// A failure that is nothing but its reason: the default kind.
struct Failure {
  QString Reason;  // for the message, the warning or the log, in the words the user sees
};

// What a Result may fail with: any record that carries its reason as Reason (and may add a
// status, an errno...).
template <typename E>
concept FailureRecord = std::same_as<std::remove_cvref_t<decltype(std::declval<const E&>().Reason)>, QString>;

namespace result_detail {
inline const QString& NoReason() {
  static const QString none;
  return none;
}
}  // namespace result_detail

// Made from a T (success) or from an E (failure), both implicitly, so that a function returns
// either one as it is: `return stream;`, `return core::Failure{reason};`.
template <typename T, FailureRecord E = Failure>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<std::remove_cv_t<T>, E>, "a value and a failure of one type cannot be told apart");

 public:
  Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  Result(E failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

  [[nodiscard]] bool Ok() const { return m_state.index() == 0; }
  explicit operator bool() const { return Ok(); }

  // The value; only when Ok().
  [[nodiscard]] T& Value() & { return std::get<0>(m_state); }
  [[nodiscard]] const T& Value() const& { return std::get<0>(m_state); }
  [[nodiscard]] T&& Value() && { return std::get<0>(std::move(m_state)); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }

  // The failure; only when not Ok().
  [[nodiscard]] const E& Error() const { return std::get<1>(m_state); }
  // Why it failed; empty when Ok().
  [[nodiscard]] const QString& Reason() const { return Ok() ? result_detail::NoReason() : Error().Reason; }

 private:
  std::variant<T, E> m_state;
};

// Success without a value: `return {};`.
template <FailureRecord E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E failure) : m_failure(std::move(failure)) {}

  [[nodiscard]] bool Ok() const { return !m_failure.has_value(); }
  explicit operator bool() const { return Ok(); }

  // The failure; only when not Ok().
  [[nodiscard]] const E& Error() const { return m_failure.value(); }
  // Why it failed; empty when Ok().
  [[nodiscard]] const QString& Reason() const { return Ok() ? result_detail::NoReason() : m_failure->Reason; }

 private:
  std::optional<E> m_failure;
};

}  // namespace vt::core
