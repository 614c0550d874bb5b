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
    FDialog = new QPrintPreviewDialog(parent);
    FDialog->setObjectName(QStringLiteral("fmReportPreview"));
    FDialog->setAttribute(Qt::WA_DeleteOnClose, false);
    FDialog->setWindowTitle(report.html().title);
    FDialog->resize(900, 760);
    connect(FDialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *printer) {
        printer->setFullPage(true);
        printer->setDocName(FReport.html().title);
        FReport.print(printer, printer->fromPage(), printer->toPage());
    });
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
        QString name = FReport.html().title;
        name.replace(QRegularExpression(QStringLiteral("[^\\w -]")), QStringLiteral("_"));
        // The overwrite question is ours, asked once after the dialog.
        return QFileDialog::getSaveFileName(FDialog, FReport.html().title,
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

void TReportPreview::exec() { FDialog->exec(); }

bool TReportPreview::exportReport(TReportDocument::TFormat format)
{
    const QString fileName = ChooseFile ? ChooseFile(format) : QString();
    if (fileName.isEmpty())
        return false;
    if (QFileInfo::exists(fileName) && !(ConfirmOverwrite && ConfirmOverwrite(fileName)))
        return false;
    if (!FReport.write(format, fileName)) {
        // The file name says which file could not be written.
        FUi.MessageDlg(QDir::toNativeSeparators(fileName), TDataModuleUi::mtError, TDataModuleUi::mbOK);
        return false;
    }
    return true;
}
