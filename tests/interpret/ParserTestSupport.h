// Shared by the parser tests: fixtures that show numbers with "." whatever the machine's locale,
// so expected texts can be written literally, and readable failure output for Qt texts.
#pragma once
#include "support/QtPrinters.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>


class CLocaleTest : public testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

template <typename Case> class CLocaleTableTest : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

namespace {
// A failing row is reported by its name instead of its bytes. Every unnamed namespace of a file
// is the same one, so argument-dependent lookup finds this for the case structs declared there.
template <typename Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}
} // namespace

// Row names of case tables: every case struct has a `name` field.
struct CaseName {
    template <typename Info> std::string operator()(const Info& info) const {
        return info.param.name;
    }
};
