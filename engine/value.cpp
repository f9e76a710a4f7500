/*
 * Reads, prints and compares values by asking the variant which kind it holds. Nothing is
 * converted between kinds on reading: text "12" read as a number gives the fallback.
 */
#include "engine/value.hpp"

#include <cmath>
#include <cstdio>

namespace engine {

bool Value::asBool(bool fallback) const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    return fallback;
}

double Value::asNumber(double fallback) const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    return fallback;
}

int Value::asInt(int fallback) const {
    // wholeNumber refuses rather than rounds, so 2.5 and 1e12 both read as the fallback.
    if (auto* d = std::get_if<double>(&v_)) return wholeNumber<int>(*d).value_or(fallback);
    return fallback;
}

std::string Value::asText(const std::string& fallback) const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return fallback;
}

Value::List Value::asList() const {
    if (auto* l = std::get_if<List>(&v_)) return *l;
    return {};
}

std::string formatNumber(double d) {
    // The limit keeps the cast well inside long long. 12.0 prints as "12", while 1e15 goes on to
    // %.6g and prints as "1e+15".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        return std::to_string(static_cast<long long>(d));
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", d);
    return buf;
}

std::string Value::toString() const {
    if (isNone()) return "none";
    if (auto* b = std::get_if<bool>(&v_)) return *b ? "true" : "false";
    if (auto* d = std::get_if<double>(&v_)) return formatNumber(*d);
    if (auto* s = std::get_if<std::string>(&v_)) return "\"" + *s + "\"";
    std::string out = "[";
    // The other kinds have returned by now, so std::get finds a list.
    const auto& l = std::get<List>(v_);
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (i) out += ",";
        out += formatNumber(l[i]);
    }
    return out + "]";
}

bool Value::operator==(const Value& o) const {
    if (isNumber() && o.isNumber()) {
        // The tolerance lets results of arithmetic match: 0.1 + 0.2 equals 0.3.
        return std::fabs(asNumber() - o.asNumber()) < 1e-6;
    }
    if (isList() && o.isList()) {
        auto a = asList(), b = o.asList();
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i] - b[i]) >= 1e-6) return false;
        return true;
    }
    // Values of different kinds are unequal here, so true does not equal 1.
    return v_ == o.v_;
}

}  // namespace engine
