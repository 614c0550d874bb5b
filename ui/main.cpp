/*
 * Builds the main window at a default size and titles it with the current budget file's alias
 * followed by the program name, or the program name alone.
 */
#include "main.h"

#include "import/data_module.h"
#include "i18n/message_format.h"

TfmMain::TfmMain(Tdm &dm, QWidget *parent) : QMainWindow(parent), m_dm(dm)
{
    resize(900, 600);
    UpdateCaption();
}

QString TfmMain::CaptionFor(const QString &alias)
{
    const QString program = QStringLiteral("Tallowby");
    // A null alias gives the bare program name. An empty alias that is not null still takes the
    // "alias - program" form.
    return alias.isNull() ? program : formatMessage(QStringLiteral("%s - %s"), {alias, program});
}

void TfmMain::UpdateCaption()
{
    setWindowTitle(CaptionFor(m_dm.CurrentBudgetFile ? m_dm.CurrentBudgetFile->Alias : QString()));
}
