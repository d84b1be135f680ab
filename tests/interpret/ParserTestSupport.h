// Shared by the parser tests: fixtures that show numbers with "." whatever the machine's locale,
// so expected texts can be written literally, and readable failure output for Qt texts.
#pragma once
#include "support/CaseName.h"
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
