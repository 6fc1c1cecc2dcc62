// Building blocks of the command table: argument decoding in table order and turning
// command results into answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "app/dispatcher.h"
#include "common/json_read.h"
#include "common/json_write.h"
#include "error/app_error.h"

namespace app {

// One request as a command's preparation sees it.
struct Call {
  std::string_view name;
  const common::Json& args;
  const Services& services;
  AnswerForm form = AnswerForm::Records;
};

// The command's body with its arguments bound; runs where the table says.
using Work = std::function<Answer()>;
// Either the bound body or the argument error.
using Prepared = error::Result<Work, std::string>;

template <class T>
struct Arg {
  std::string_view key;
};
template <class T>
constexpr Arg<T> arg(std::string_view key) {
  return {key};
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

using common::invalid_args_text;

template <class T>
bool decode_arg(const Call& call, const Arg<T>& a, std::optional<T>& slot, std::string& failure) {
  const common::Json* value = common::find_last(call.args, a.key);
  if (value == nullptr) {
    if constexpr (IsOptional<T>::value) {
      slot.emplace();
      return true;
    } else {
      failure = invalid_args_text(a.key, call.name,
                                  fmt::format("command {} missing required key {}", call.name, a.key));
      return false;
    }
  }
  auto decoded = common::read_json<T>(*value);
  if (!decoded) {
    failure = invalid_args_text(a.key, call.name, decoded.error());
    return false;
  }
  slot.emplace(std::move(decoded).value());
  return true;
}

template <class Body, class... Ts, std::size_t... I>
Prepared bind_impl(const Call& call, Body body, std::index_sequence<I...>, const Arg<Ts>&... args) {
  std::tuple<std::optional<Ts>...> slots;
  std::string failure;
  // Left to right; the first argument that fails ends the request.
  const bool ok = (decode_arg(call, args, std::get<I>(slots), failure) && ...);
  if (!ok) return error::err(std::move(failure));
  return Work([body = std::move(body), values = std::tuple<Ts...>(std::move(*std::get<I>(slots))...)]() {
    return std::apply(body, values);
  });
}

// Decodes every argument in order, then binds them to `body`, which returns an Answer.
template <class Body, class... Ts>
Prepared bind_args(const Call& call, Body body, const Arg<Ts>&... args) {
  return bind_impl(call, std::move(body), std::index_sequence_for<Ts...>{}, args...);
}

// A command's value as its answer.
template <class T>
Answer answer(const T& value) {
  return common::to_json_text(value);
}
inline Answer answer(error::Unit) { return common::JsonText{"null"}; }

template <class T>
Answer answer(error::AppResult<T> result) {
  if (!result) return error::err(result.error().to_string());
  return answer(result.value());
}

}  // namespace app
