// Names of the rows of case tables. Every case struct names its row in a `name` or a `label`
// field: gtest reports a failing row by it (PrintTo) and the row's test name is it (CaseName).
#pragma once
#include <ostream>
#include <string>

template <typename Case>
concept NamedCase = requires(const Case& c) { std::string(c.name); };
template <typename Case>
concept LabelledCase = !NamedCase<Case> && requires(const Case& c) { std::string(c.label); };

// The row's name as written in the table.
template <typename Case> requires NamedCase<Case> || LabelledCase<Case>
std::string RowName(const Case& c) {
    if constexpr (NamedCase<Case>) {
        return std::string(c.name);
    } else {
        return std::string(c.label);
    }
}

namespace {
// A failing row is reported by its name instead of its bytes. Every unnamed namespace of a file
// is the same one, so argument-dependent lookup finds this for the case structs declared there;
// a hand-written PrintTo of a struct still wins over it.
template <typename Case> requires NamedCase<Case> || LabelledCase<Case>
void PrintTo(const Case& c, std::ostream* out) {
    *out << RowName(c);
}
} // namespace

// Row names of case tables: INSTANTIATE_TEST_SUITE_P(Rows, Test, Values(...), CaseName()).
// Characters a test name cannot hold become "_".
struct CaseName {
    template <typename Info> std::string operator()(const Info& info) const {
        std::string name = RowName(info.param);
        for (char& c : name) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                               (c >= '0' && c <= '9') || c == '_';
            c = plain ? c : '_';
        }
        return name;
    }
};
