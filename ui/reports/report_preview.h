#pragma once
// The preview window of a printed report: pages, zoom, page set-up and printing
// (QPrintPreviewDialog), and export to PDF, HTML and ODT. An export asks before it
// replaces an existing file. Choosing A4 or Letter in the page set-up lays the report
// out again on that paper.
#include "i18n/message_text.h"
#include "ui/reports/render/report_document.h"
#include "ui/section_messages.h"

#include <QObject>
#include <functional>
#include <memory>

class QAction;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;
class TDataModuleUi;

class TReportPreview : public QObject
{
    Q_OBJECT
public:
    TReportPreview(const TReportDocument &report, TDataModuleUi &ui, QWidget *parent = nullptr);
    ~TReportPreview() override;

    // Shows the preview modally.
    void exec();
    // Asks for a file name and writes the report; false when cancelled, refused or failed.
    bool exportReport(TReportDocument::TFormat format);

    // The file dialog; empty when cancelled. Replaced by tests.
    std::function<QString(TReportDocument::TFormat format)> ChooseFile;
    // Asked when the chosen file exists; true replaces it. Replaced by tests.
    std::function<bool(const QString &fileName)> ConfirmOverwrite;

    // The preview dialog with its export actions ("actExportPdf", "actExportHtml", "actExportOdt").
    QPrintPreviewDialog *dialog() const { return FDialog; }
    // The report as shown: laid out again when the page set-up chose another paper.
    const TReportDocument &report() const { return FRelaid ? *FRelaid : FReport; }
    // Told when the page set-up chose A4 or Letter for the report.
    std::function<void(TPaper paper)> PaperChosen;
    // What the preview does for each paint: follows the printer's paper, then draws.
    void paintOn(QPrinter *printer);

private:
    const TReportDocument &FReport;
    std::unique_ptr<TReportDocument> FRelaid;
    std::unique_ptr<QPrinter> FPrinter;
    TDataModuleUi &FUi;
    QPrintPreviewDialog *FDialog;
    TMessageText msgFileExists{u"TfmWelcome", 26016};
    TSectionMessages FTexts{QStringLiteral("TfmWelcome"), {&msgFileExists}};
};
