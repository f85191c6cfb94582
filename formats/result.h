#pragma once

#include <string>
#include <utility>
#include <variant>

namespace kestrava {

// Why a routine failed: its input was refused (not the format, damaged, not an
// ordinary file, unreadable, changed while read), or an output could not be written.
enum class FailureKind { RefusedInput, CannotWrite };

// A failure carries one plain-words message that names the file and the problem.
struct Failure {
    std::string message;
    FailureKind kind = FailureKind::RefusedInput;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Failure failure) : v_(std::move(failure)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const std::string& error() const { return std::get<1>(v_).message; }
    // Only when !ok().
    FailureKind kind() const { return std::get<1>(v_).kind; }
    const Failure& failure() const { return std::get<1>(v_); }

private:
    std::variant<T, Failure> v_;
};

struct Done {};
using Status = Result<Done>;

} // namespace kestrava
