#pragma once
// A small dynamic value: what the save record, the automation script and the named game fields
// exchange. Numbers are doubles, as the game's counters and ids are whole numbers well inside
// double precision.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value {
public:
    using List = std::vector<double>;

    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int n) : v_(static_cast<double>(n)) {}
    Value(long n) : v_(static_cast<double>(n)) {}
    Value(long long n) : v_(static_cast<double>(n)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(List l) : v_(std::move(l)) {}

    bool isNone() const { return std::holds_alternative<std::monostate>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isNumber() const { return std::holds_alternative<double>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    bool isList() const { return std::holds_alternative<List>(v_); }

    // Lenient readers: a value of another kind reads as the fallback, and so does a number
    // that is not a whole number an int can hold.
    bool asBool(bool fallback = false) const;
    double asNumber(double fallback = 0) const;
    int asInt(int fallback = 0) const;
    std::string asText(const std::string& fallback = {}) const;
    List asList() const;

    // How the value is written in scripts and messages: 12, true, "text", [1,2,3].
    std::string toString() const;

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    std::variant<std::monostate, bool, double, std::string, List> v_;
};

// The one way a number from outside (a file, a script) becomes an integer: nothing unless it is
// a whole number that Int holds. Casting an out-of-range double is undefined behaviour, and a
// rounded or clamped value would be a quiet lie about what was read.
template <class Int>
std::optional<Int> wholeNumber(double d) {
    static_assert(std::numeric_limits<Int>::is_integer);
    if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
    // Both bounds are exact as doubles (a power of two and its negation): compare against them,
    // never against the cast of max(), which rounds up for 64-bit types.
    constexpr double above =
        2.0 * static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1);  // max + 1
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    if (d >= above || d < lowest) return std::nullopt;
    return static_cast<Int>(d);
}

// Numbers print as integers when they are whole, otherwise with up to 6 significant decimals.
std::string formatNumber(double d);

}  // namespace engine
