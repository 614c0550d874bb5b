/*
 * Builds the update window and runs the install step handed to it through Load. Load fills in the
 * version, description and download link, shows Update only when canInstall is true, and keeps the
 * proceed callback. UpdateClick calls that callback and waits for it to return, passing hooks that
 * drive ShowProgress and report the cancel flag, then closes with Accepted, Rejected or resFailed
 * according to the result. reject is overridden so that during a download, Later or closing the
 * window only raises the cancel flag; the window closes once proceed returns. Load must come
 * before UpdateClick, and without a proceed callback Update does nothing.
 */
#include "fm_self_update.h"
#include "widgets/button_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Only this file uses this message; Load formats it with the offered version, while the three
// public messages serve the check that opens this window.
TMessageText msgNewVersion(u"TfmSelfUpdate", 31002);
} // namespace

TMessageText TfmSelfUpdate::msgUpToDate(u"TfmSelfUpdate", 31006);
TMessageText TfmSelfUpdate::msgNotAvailable(u"TfmSelfUpdate", 31007);
TMessageText TfmSelfUpdate::msgFromPackageManager(u"TfmSelfUpdate", 31008);

TfmSelfUpdate::TfmSelfUpdate(QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmSelfUpdate"))
{
    setObjectName(QStringLiteral("fmSelfUpdate"));
    laVersion = new QLabel(this);
    laVersion->setObjectName(QStringLiteral("laVersion"));
    laVersion->setTextFormat(Qt::PlainText);
    QFont bold = laVersion->font();
    bold.setBold(true);
    laVersion->setFont(bold);
    laDescription = new QLabel(this);
    laDescription->setObjectName(QStringLiteral("laDescription"));
    meDescription = new QPlainTextEdit(this);
    meDescription->setObjectName(QStringLiteral("meDescription"));
    meDescription->setReadOnly(true);
    meDescription->setMinimumSize(380, 90);
    laDescription->setBuddy(meDescription);
    www = new QLabel(this);
    www->setObjectName(QStringLiteral("www"));
    www->setTextFormat(Qt::RichText);
    www->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Activated links go through OpenURL rather than letting the label open them itself.
    connect(www, &QLabel::linkActivated, this, [](const QString &link) { OpenURL(QUrl(link)); });
    pbDownload = new QProgressBar(this);
    pbDownload->setObjectName(QStringLiteral("ProgressBar1"));
    pbDownload->setVisible(false);
    auto *buttonRow = NewButtonRow(this);
    btUpdate = AddRowButton(buttonRow, QDialogButtonBox::AcceptRole, "btUpdate");
    btUpdate->setDefault(true);
    btLater = AddRowButton(buttonRow, QDialogButtonBox::RejectRole, "btLater");
    connect(btUpdate, &QPushButton::clicked, this, &TfmSelfUpdate::UpdateClick);
    connect(btLater, &QPushButton::clicked, this, &TfmSelfUpdate::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(www, 1);
    buttons->addWidget(buttonRow);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laVersion);
    layout->addWidget(laDescription);
    layout->addWidget(meDescription);
    layout->addWidget(pbDownload);
    layout->addLayout(buttons);

    Texts()
        .property(31001, this, "windowTitle")
        .property(31003, laDescription, "text")
        .property(31003, meDescription, "accessibleName")
        .property(31004, btUpdate, "text")
        .property(31004, btUpdate, "accessibleName")
        .property(31005, btLater, "text")
        .property(31005, btLater, "accessibleName")
        .message(msgNewVersion)
        .message(msgUpToDate)
        .message(msgNotAvailable)
        .message(msgFromPackageManager);
    StartTranslation();
}

void TfmSelfUpdate::Load(const QString &version, const QString &description, const QUrl &downloadPage,
                         bool canInstall, TProceed proceed)
{
    laVersion->setText(msgNewVersion.format({version}));
    meDescription->setPlainText(description);
    // Escaping keeps characters such as & or < in the address from breaking the anchor markup; the
    // same escaped text is both the href and the visible text, while the accessible name gets the
    // raw string.
    const QString page = downloadPage.toString().toHtmlEscaped();
    www->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(page));
    www->setAccessibleName(downloadPage.toString());
    btUpdate->setVisible(canInstall);
    btUpdate->setEnabled(canInstall);
    pbDownload->setVisible(false);
    // Load resets the cancel flag and the error, so a window loaded a second time starts clean.
    FProceed = std::move(proceed);
    FCancelled = false;
    FLastError.clear();
}

void TfmSelfUpdate::ShowProgress(int percent)
{
    pbDownload->setVisible(true);
    if (percent < 0) {
        // A range of 0 to 0 shows a busy bar; for example, -1 gives the busy bar, 40 shows 40%,
        // and 150 is capped at 100.
        pbDownload->setRange(0, 0); // length unknown: busy
    } else {
        pbDownload->setRange(0, 100);
        pbDownload->setValue(qMin(percent, 100));
    }
}

void TfmSelfUpdate::UpdateClick()
{
    // FDownloading keeps a second call from starting another install while one is still running.
    if (!FProceed || FDownloading)
        return;
    btUpdate->setEnabled(false);
    FDownloading = true;
    FCancelled = false;
    // The cancel hook reads FCancelled each time it is called, so a reject during the download is
    // seen by proceed through that hook.
    const TInstallResult result = FProceed({[this](int p) { ShowProgress(p); }, [this] { return FCancelled; }},
                                           &FLastError);
    FDownloading = false;
    switch (result) {
    case TInstallResult::Installed: done(Accepted); break;
    case TInstallResult::Cancelled: done(Rejected); break;
    case TInstallResult::Failed:
    // Failed and NotOwned both close with resFailed; the caller reads what proceed wrote into
    // FLastError through LastError.
    case TInstallResult::NotOwned: done(resFailed); break;
    }
}

void TfmSelfUpdate::reject()
{
    // While downloading, Later (or closing the window) stops the download first.
    if (FDownloading) {
        // Returns without closing; UpdateClick closes the window after proceed returns, with
        // Rejected if it reports Cancelled.
        FCancelled = true;
        return;
    }
    QDialog::reject();
}
