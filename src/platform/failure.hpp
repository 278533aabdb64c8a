// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How everything that opens, parses or writes says it could not: a Result holds either the
// value or a Failure with its reason. Only the program's top (app/) shows failures to the user.
#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace platform {

struct Failure {
  std::string reason;    // one line, without the program's name
  int system_error = 0;  // the errno behind it, 0 when the system did not refuse
};

// The reason of a system call that failed with `error_number`, as "what: strerror".
Failure SystemFailure(std::string what, int error_number);

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Failure failure) : failure_(std::move(failure)) {}  // NOLINT(google-explicit-constructor)

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  const Failure& failure() const {
    assert(!value_);
    return failure_;
  }

 private:
  std::optional<T> value_;
  Failure failure_;
};

// Success with nothing to carry.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failed_(true), failure_(std::move(failure)) {}  // NOLINT

  explicit operator bool() const { return !failed_; }
  const Failure& failure() const {
    assert(failed_);
    return failure_;
  }

 private:
  bool failed_ = false;
  Failure failure_;
};

// Tells the user of a failure (or a notice) while the run goes on; app/ decides how.
class Reporter {
 public:
  virtual ~Reporter() = default;
  // A notice: the run's status stays as it is.
  virtual void Report(const std::string& line) = 0;
  // A failure of the platform: told the same way, and the program ends with status 1.
  void Fail(const std::string& line) {
    failed_ = true;
    Report(line);
  }
  bool failed() const { return failed_; }

 private:
  bool failed_ = false;
};

}  // namespace platform
