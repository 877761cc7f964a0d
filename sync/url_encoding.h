// Percent-encoding of the values a service request carries in its address: query parameters and
// the values inserted into a resource text such as "Users/User?accessToken=%s".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace dral {

// Every byte except the unreserved characters (A-Z a-z 0-9 - . _ ~) as %XX with upper-case hex
// digits, so a value holding "+", "&", "#" or "%" reaches the service as it is, while ordinary
// tokens and identifiers pass unchanged.
std::string PercentEncode(std::string_view value);

// `format` with each "%s" replaced by the next value, percent-encoded; "%%" gives "%". A "%s"
// without a value left is replaced by nothing; values left over are ignored.
std::string FormatResource(std::string_view format, std::initializer_list<std::string_view> values);

}  // namespace dral
