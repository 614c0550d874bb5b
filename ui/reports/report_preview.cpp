/*
 * Wraps a QPrintPreviewDialog around a report document. The constructor gives the dialog a
 * high-resolution printer set to the report's paper, adds PDF, HTML and ODT export buttons to the
 * dialog's toolbar, and installs default ChooseFile and ConfirmOverwrite hooks. Each paint request
 * goes through paintOn. When the printer's page size is A4 or Letter and differs from the paper
 * shown, paintOn builds a re-laid-out copy, and report() returns that copy from then on. Export
 * asks for a file name and asks before replacing a file, then writes the report. A failed write is
 * shown in an error box.
 */
#include "report_preview.h"

#include "base/dm_ui.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QToolBar>

TReportPreview::TReportPreview(const TReportDocument &report, TDataModuleUi &ui, QWidget *parent)
    : QObject(parent), FReport(report), FUi(ui)
{
    // The printer starts on the report's paper, so a different one can only be the user's choice.
    FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    FPrinter->setPageSize(QPageSize(report.html().paper == TPaper::A4 ? QPageSize::A4 : QPageSize::Letter));
    FDialog = new QPrintPreviewDialog(FPrinter.get(), parent);
    FDialog->setObjectName(QStringLiteral("fmReportPreview"));
    // The dialog outlives each closing, so exec can be called again; the destructor deletes it
    // exactly once.
    FDialog->setAttribute(Qt::WA_DeleteOnClose, false);
    FDialog->setWindowTitle(report.html().title);
    FDialog->resize(900, 760);
    connect(FDialog, &QPrintPreviewDialog::paintRequested, this, &TReportPreview::paintOn);
    // Only the first toolbar found gets the buttons. Without one, no buttons are added, but
    // exportReport can still be called directly.
    if (QToolBar *bar = FDialog->findChild<QToolBar *>()) {
        bar->addSeparator();
        const std::pair<const char *, TReportDocument::TFormat> exports[] = {
            {"actExportPdf", TReportDocument::fmPdf},
            {"actExportHtml", TReportDocument::fmHtml},
            {"actExportOdt", TReportDocument::fmOdt},
        };
        for (auto [name, format] : exports) {
            QAction *a = bar->addAction(TReportDocument::Suffix(format).toUpper());
            a->setObjectName(QLatin1String(name));
            connect(a, &QAction::triggered, this, [this, format] { exportReport(format); });
        }
    }

    ChooseFile = [this](TReportDocument::TFormat format) {
        const QString suffix = TReportDocument::Suffix(format);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QString name = this->report().html().title;
        // Every character other than word characters, spaces and hyphens becomes an underscore.
        // For example, "Q1/Q2: Budget" gives "Q1_Q2_ Budget".
        name.replace(QRegularExpression(QStringLiteral("[^\\w -]")), QStringLiteral("_"));
        // The overwrite question is ours, asked once after the dialog.
        return QFileDialog::getSaveFileName(FDialog, this->report().html().title,
                                            QDir(folder).filePath(name + QLatin1Char('.') + suffix),
                                            QStringLiteral("*.%1").arg(suffix), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    ConfirmOverwrite = [this](const QString &fileName) {
        return FUi.MessageDlg(QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(fileName), msgFileExists.text()),
                              TDataModuleUi::mtConfirmation, TDataModuleUi::mbYesNo)
               == TDataModuleUi::mrYes;
    };
}

TReportPreview::~TReportPreview() { delete FDialog; }

void TReportPreview::paintOn(QPrinter *printer)
{
    const QPageSize::PageSizeId id = printer->pageLayout().pageSize().id();
    const std::optional<TPaper> chosen = id == QPageSize::A4       ? std::optional(TPaper::A4)
                                         : id == QPageSize::Letter ? std::optional(TPaper::Letter)
                                                                   : std::nullopt;
    // Other page sizes, such as Legal, leave the report unchanged. The comparison is with the
    // report as currently shown, so switching back to the original paper builds a fresh copy
    // rather than dropping FRelaid.
    if (chosen && *chosen != report().html().paper) {
        TReportHtml html = report().html();
        html.paper = *chosen;
        // The copy differs from the original only in its paper. It replaces any earlier copy,
        // which is freed here.
        FRelaid = std::make_unique<TReportDocument>(std::move(html));
        if (PaperChosen)
            PaperChosen(*chosen);
    }
    printer->setFullPage(true);
    printer->setDocName(report().html().title);
    report().print(printer, printer->fromPage(), printer->toPage());
}

void TReportPreview::exec() { FDialog->exec(); }

bool TReportPreview::exportReport(TReportDocument::TFormat format)
{
    // With no ChooseFile hook, the name is empty and nothing is exported.
    const QString fileName = ChooseFile ? ChooseFile(format) : QString();
    if (fileName.isEmpty())
        return false;
    // With no ConfirmOverwrite hook, an existing file is never replaced.
    if (QFileInfo::exists(fileName) && !(ConfirmOverwrite && ConfirmOverwrite(fileName)))
        return false;
    if (!report().write(format, fileName)) {
        // The file name says which file could not be written.
        FUi.MessageDlg(QDir::toNativeSeparators(fileName), TDataModuleUi::mtError, TDataModuleUi::mbOK);
        return false;
    }
    return true;
}
