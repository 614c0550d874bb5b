#include <gtest/gtest.h>

#include "app/gui/program_icon.h"
#include "app/gui/single_instance.h"

#include <QSignalSpy>

TEST(SingleInstance, ASecondStartHandsItsCommandLineToTheFirst)
{
    const QString name = QStringLiteral("tallowby-test-%1").arg(QCoreApplication::applicationPid());
    TSingleInstance first(name);
    ASSERT_TRUE(first.acquire({}));
    QSignalSpy handed(&first, &TSingleInstance::activationRequested);

    TSingleInstance second(name);
    EXPECT_FALSE(second.acquire({QStringLiteral("/home/me/My Budget.tlwf")}));
    ASSERT_TRUE(handed.count() == 1 || handed.wait(5000));
    EXPECT_EQ(handed.first().first().toStringList(), QStringList{QStringLiteral("/home/me/My Budget.tlwf")});

    // Once the first lets go, the next start runs.
    first.release();
    TSingleInstance third(name);
    EXPECT_TRUE(third.acquire({}));
}

TEST(ProgramIcon, EverySizeIsThere)
{
    const QIcon icon = ProgramIcon();
    for (int size : {16, 32, 48, 256})
        EXPECT_EQ(icon.pixmap(size, size).width(), size) << size;
}
