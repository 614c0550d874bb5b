#include <gtest/gtest.h>

#include "import/data_module.h"
#include "i18n/message_text.h"

// Every text the data module shows has its English text in the built-in language file.
TEST(DataModuleTexts, AllKeysAreInTheEnglishFile)
{
    Tdm dm;
    EXPECT_EQ(TMessageText::MissingBuiltinTexts().join(QLatin1Char(' ')).toStdString(), "");
    EXPECT_EQ(dm.GetNewBudgetAlias(), QStringLiteral("My Finances"));
    EXPECT_EQ(dm.DmText(DmTextUnknown), QStringLiteral("Unknown"));
}
