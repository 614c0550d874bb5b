/*
 * Shows a warning strip when the open budget file has been replaced on disk, and reopens the file
 * on request. The constructor builds the label and the button, keeps the strip hidden and routes
 * the file watch's OnReplaced callback to showNotice. Follow must be called after each open so the
 * watch tracks the current file and the strip matches its state at once. showNotice fills the
 * label from the data module's read-only reason and then calls Shown if it is set; Reopen closes
 * the connection and reloads the views.
 */
#include "replaced_notice.h"
#include "main_context.h"

#include "i18n/translatable.h"
#include "import/data_module.h"
#include "store/budget_file_watch.h"
#include "ui/widgets/named.h"
#include "ui/widgets/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TReplacedNotice::TReplacedNotice(TMainContext &main, TTranslationTable &texts, QWidget *parent)
    : QWidget(parent), FMain(main), FWatch(new TBudgetFileWatch(main.Dm(), this))
{
    setObjectName(QStringLiteral("paReplacedNotice"));
    setAutoFillBackground(true);
    // Yellow as a warning reads on a light and a dark desktop alike.
    QPalette colours = palette();
    // The warning yellow goes through MeaningBackground with the current palette, and the text
    // colour is then made readable on whatever background results.
    const QColor back = MeaningBackground(QColor(255, 236, 153), colours);
    colours.setColor(QPalette::Window, back);
    colours.setColor(QPalette::WindowText, ReadableOn(colours.color(QPalette::WindowText), back));
    setPalette(colours);
    auto *row = new QHBoxLayout(this);
    laReplacedNotice = named(new QLabel(this), "laReplacedNotice");
    laReplacedNotice->setWordWrap(true);
    // Plain text, so the reason from the data module is never read as rich-text markup.
    laReplacedNotice->setTextFormat(Qt::PlainText);
    btReopenReplaced = named(new QPushButton(this), "btReopenReplaced");
    row->addWidget(laReplacedNotice, 1);
    row->addWidget(btReopenReplaced);
    texts.property(29210, btReopenReplaced, "text");
    connect(btReopenReplaced, &QPushButton::clicked, this, &TReplacedNotice::Reopen);
    FWatch->OnReplaced = [this](const QString &) { showNotice(); };
    hide();
}

TReplacedNotice::~TReplacedNotice() = default;

void TReplacedNotice::Follow()
{
    FWatch->Follow();
    Tdm &dm = FMain.Dm();
    // The state is checked here directly rather than left to the watch's callback, so a file
    // already replaced when it is followed shows the strip at once; without a connection the strip
    // is hidden.
    if (dm.CheckConnection() && dm.IsReplacedOnDisk())
        showNotice();
    else
        hide();
}

void TReplacedNotice::showNotice()
{
    // The data module's reason: the words a refused change says too.
    laReplacedNotice->setText(FMain.Dm().ReadOnlyReason());
    show();
    if (Shown)
        Shown();
}

void TReplacedNotice::Reopen()
{
    Tdm &dm = FMain.Dm();
    // Data controls are disabled before the connection is closed and the views are reloaded.
    FMain.DisableDataControls();
    dm.DBConnectionClose();
    FMain.ReloadDatabaseViews(); // opens the file as it is now, and follows it (see Follow)
    FMain.CheckEmptyCategories();
}
