#pragma once
// A filled report laid out on pages of its paper (Letter or A4): the page header and
// footer on every page, the body flowing across pages. Drawn to a printer, written as PDF, HTML
// or ODT. Needs QtGui only, so the command-line tool renders the same pages.
#include "ledger/report_html.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

class TReportDocument
{
public:
    explicit TReportDocument(TReportHtml html);
    ~TReportDocument();

    const TReportHtml &html() const { return FHtml; }
    int pageCount() const;
    // The text of one page as it is printed, page numbers filled in (tests, the CLI).
    QString pageText(int page) const;

    // Draws every page (or the pages from..to, 1-based) on a printer or PDF writer.
    bool print(QPagedPaintDevice *device, int fromPage = 0, int toPage = 0) const;
    // Paints one page (0-based) in page pixels of 1/96 inch.
    void paintPage(QPainter &painter, int page) const;

    enum TFormat { fmPdf, fmHtml, fmOdt };
    static QString Suffix(TFormat format);
    // Writes the report; false when the file cannot be written.
    bool write(TFormat format, const QString &fileName) const;

    static constexpr double PixelsPerMm = 96.0 / 25.4;

private:
    std::unique_ptr<QTextDocument> band(const QString &html, int page) const;
    QString withPageNumbers(const QString &html, int page) const;
    // The page header, body and footer one after the other, for the formats without pages.
    std::unique_ptr<QTextDocument> flowDocument() const;

    TReportHtml FHtml;
    // The body is laid out in parts (one per "<!--break-->" of the HTML) without
    // pages, then cut between table rows into page slices: a long table laid
    // out page by page takes time that grows with the square of its rows.
    struct TSlice
    {
        int part;
        double top, bottom;
    };
    void paginate();
    std::vector<std::unique_ptr<QTextDocument>> FParts;
    std::vector<std::vector<TSlice>> FPages;
    double FWidth = 0, FHeaderHeight = 0, FFooterHeight = 0, FBodyHeight = 0;
};

// Writes the report to fileName in that format. An existing file is replaced only
// when confirmOverwrite (asked with the file name) says yes. False when refused or failed.
bool ExportReport(const TReportDocument &report, TReportDocument::TFormat format, const QString &fileName,
                  const std::function<bool(const QString &fileName)> &confirmOverwrite);
