// gtest main of the text-only tests: no application object, so a case starts at once.
#include "support/PrivateHome.h"

#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const PrivateHome home;
    // Figures are shown with the locale's separator; tests expect the same text on every machine.
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
