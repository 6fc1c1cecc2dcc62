#pragma once
// Error values of the tokenizer reader: a message, never an exception across the module line.

#include <string>
#include <utility>
#include <variant>

namespace vector_index {

struct TokenizerError {
    std::string message;
};

template <class T>
class [[nodiscard]] TokResult {
public:
    TokResult(T value) : value_(std::move(value)) {}
    TokResult(TokenizerError error) : value_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(value_); }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<T>(value_); }
    const T& value() const& { return std::get<T>(value_); }
    T&& value() && { return std::get<T>(std::move(value_)); }
    const TokenizerError& error() const { return std::get<TokenizerError>(value_); }

private:
    std::variant<T, TokenizerError> value_;
};

inline TokenizerError tok_error(std::string message) { return TokenizerError{std::move(message)}; }

}  // namespace vector_index
