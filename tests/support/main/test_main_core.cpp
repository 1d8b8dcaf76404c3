#include <QCoreApplication>

#include <gtest/gtest.h>

// Test entry for layers without widgets: an application object for event loops and timers.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
