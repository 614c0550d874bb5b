/*
 * Lays out a filled report's body once, without pages, as one QTextDocument per part, and cuts
 * those layouts into page slices given as vertical ranges. The constructor measures header and
 * footer to get the body's room per page, then paginate fills FPages; pageText, paintPage and
 * print only read those slices. Header and footer are rebuilt for each page so the page-number
 * placeholders can be filled. Pages are drawn in 1/96-inch pixels that print scales to the device,
 * and write renders PDF through print, HTML and ODT through one flowing document, in memory before
 * the file is replaced.
 */
#include "report_document.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <QTextDocument>
#include <QTextDocumentWriter>

namespace {

QFont reportFont()
{
    QFont font(QStringLiteral("Arial"));
    // The sans-serif hint lets Qt substitute a similar face where Arial is missing; the pixel size
    // ties text to the page pixels.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    return font;
}

} // namespace

TReportDocument::TReportDocument(TReportHtml html) : FHtml(std::move(html))
{
    const QMarginsF &m = FHtml.marginsMm;
    // Printable width in page pixels: e.g. 216 mm with 15 mm margins each side gives 186 × 3.78 ≈
    // 703 px.
    FWidth = (TReportHtml::PageWidthMm - m.left() - m.right()) * PixelsPerMm;
    // A page of the paper's proportions at the templates' width.
    const QSizeF paper = PaperSizeMm(FHtml.paper);
    // Paper height scaled by the ratio that maps the paper's width to the templates' width, minus
    // top and bottom margins.
    const double height = (paper.height() * TReportHtml::PageWidthMm / paper.width() - m.top() - m.bottom()) * PixelsPerMm;
    // Header and footer heights do not change with the page number.
    FHeaderHeight = band(FHtml.pageHeader, -1)->size().height();
    FFooterHeight = band(FHtml.pageFooter, -1)->size().height();
    // At least 100 px of body even when the bands fill the page, so each page takes some body.
    FBodyHeight = std::max(100.0, height - FHeaderHeight - FFooterHeight);
    for (const QString &part : FHtml.body.split(QStringLiteral("<!--break-->"))) {
        auto doc = std::make_unique<QTextDocument>();
        doc->setUndoRedoEnabled(false);
        doc->setDefaultFont(reportFont());
        // Zero margin keeps layout coordinates equal to the slice coordinates used when painting.
        doc->setDocumentMargin(0);
        doc->setHtml(part);
        doc->setTextWidth(FWidth);
        FParts.push_back(std::move(doc));
    }
    paginate();
}

TReportDocument::~TReportDocument() = default;

void TReportDocument::paginate()
{
    // Starts with one empty page; room is what is left on the current page and carries across
    // parts, so a short part can share a page with the next one.
    FPages.assign(1, {});
    double room = FBodyHeight;
    for (int p = 0; p < int(FParts.size()); ++p) {
        QTextDocument &doc = *FParts[p];
        QAbstractTextDocumentLayout *layout = doc.documentLayout();
        // Where a page may end: before each table row and each paragraph outside tables.
        std::vector<double> cuts;
        double top = -1, bottom = 0;
        // Only top-level frames (the tables) count; the span cut runs from the first frame's top
        // to the largest bottom.
        for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
            const QRectF box = layout->frameBoundingRect(frame);
            if (top < 0)
                top = box.top();
            bottom = std::max(bottom, box.bottom());
            if (auto *table = qobject_cast<QTextTable *>(frame)) {
                // Each cut sits above the first cell's text by padding plus border, so the row's
                // frame line stays with its row.
                const double padding = table->format().cellPadding() + table->format().border();
                for (int r = 0; r < table->rows(); ++r) {
                    const QTextTableCell cell = table->cellAt(r, 0);
                    cuts.push_back(layout->blockBoundingRect(cell.firstCursorPosition().block()).top() - padding);
                }
            }
        }
        // No child frame was found.
        if (top < 0) {
            // A part without tables: its paragraphs.
            for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
                cuts.push_back(layout->blockBoundingRect(b).top());
            top = 0;
            bottom = doc.size().height();
        }
        // The part's end is a cut too, so the last slice reaches it.
        cuts.push_back(bottom);
        std::sort(cuts.begin(), cuts.end());
        double from = top;
        // The 0.5 px tolerance stops the loop on rounding remainders.
        while (bottom - from > 0.5) {
            // The last cut that still fits on the page.
            const auto fit = std::upper_bound(cuts.begin(), cuts.end(), from + room + 0.01);
            // Example: from 0, room 1000, cuts 0, 300, 700, 1100: upper_bound points at 1100, so
            // to is 700.
            double to = fit == cuts.begin() ? from : *(fit - 1);
            if (to <= from + 0.5) {
                // The page is partly used: a fresh page is started and the same row tried again.
                if (room < FBodyHeight) {
                    // Nothing more fits here: a new page.
                    FPages.emplace_back();
                    room = FBodyHeight;
                    continue;
                }
                // On a fresh page the slice fills it exactly and the next slice starts inside the
                // row.
                to = from + room; // a row taller than a page is cut
            }
            // A slice keeps coordinates of the part's own layout, not positions on the page.
            FPages.back().push_back({p, from, to});
            room -= to - from;
            from = to;
        }
    }
}

int TReportDocument::pageCount() const { return int(FPages.size()); }

// page is 0-based and printed as page + 1.
QString TReportDocument::withPageNumbers(const QString &html, int page) const
{
    QString out = html;
    out.replace(QLatin1String("[PAGE#]"), QString::number(page + 1));
    out.replace(QLatin1String("[TOTALPAGES#]"), QString::number(pageCount()));
    return out;
}

std::unique_ptr<QTextDocument> TReportDocument::band(const QString &html, int page) const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(reportFont());
    doc->setDocumentMargin(0);
    // page -1 leaves the placeholders as written, which the constructor uses for measuring.
    doc->setHtml(page < 0 ? html : withPageNumbers(html, page));
    doc->setTextWidth(FWidth);
    return doc;
}

QString TReportDocument::pageText(int page) const
{
    // One line per filled cell or paragraph, empty ones left out.
    QStringList lines;
    auto add = [&lines](const QString &text) {
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
    };
    add(band(FHtml.pageHeader, page)->toPlainText());
    for (const TSlice &slice : FPages.at(page)) {
        const QTextDocument &doc = *FParts[slice.part];
        // doc.begin() walks every block, including those in table cells, so each filled cell gives
        // a line.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            const double top = doc.documentLayout()->blockBoundingRect(b).top();
            // A block belongs to the slice in which its top lies; a block starting exactly at a
            // cut goes to the later slice.
            if (top >= slice.top - 0.01 && top < slice.bottom - 0.01)
                add(b.text());
        }
    }
    add(band(FHtml.pageFooter, page)->toPlainText());
    return lines.join(QLatin1Char('\n'));
}

void TReportDocument::paintPage(QPainter &painter, int page) const
{
    const QMarginsF &m = FHtml.marginsMm;
    painter.save();
    // The origin moves to the margins' top-left corner, where header, slices and footer are drawn
    // at the body width.
    painter.translate(m.left() * PixelsPerMm, m.top() * PixelsPerMm);
    band(FHtml.pageHeader, page)->drawContents(&painter);
    painter.translate(0, FHeaderHeight);
    double y = 0;
    for (const TSlice &slice : FPages.at(page)) {
        painter.save();
        const double height = slice.bottom - slice.top;
        // Clips to the slice's place on the page, so the rest of a split row below it is not
        // drawn.
        painter.setClipRect(QRectF(0, y, FWidth, height));
        // Moves the slice's top in the part's layout to y on the page.
        painter.translate(0, y - slice.top);
        QAbstractTextDocumentLayout::PaintContext ctx;
        // ctx.clip is in layout coordinates and limits what draw paints to the slice.
        ctx.clip = QRectF(0, slice.top, FWidth, height);
        // Text is black whatever the application palette holds.
        ctx.palette.setColor(QPalette::Text, Qt::black);
        FParts[slice.part]->documentLayout()->draw(&painter, ctx);
        painter.restore();
        y += height;
    }
    // The footer sits a fixed body height below the header, not after the last slice, so it is in
    // the same place on every page.
    painter.translate(0, FBodyHeight);
    band(FHtml.pageFooter, page)->drawContents(&painter);
    painter.restore();
}

bool TReportDocument::print(QPagedPaintDevice *device, int fromPage, int toPage) const
{
    // Zero device margins, because paintPage draws the template's own margins.
    device->setPageLayout(QPageLayout(QPageSize(FHtml.paper == TPaper::A4 ? QPageSize::A4 : QPageSize::Letter),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(device))
        return false;
    // Page pixels of 1/96 inch onto the device's resolution, narrowed to the paper's width.
    const double fit = PaperSizeMm(FHtml.paper).width() / TReportHtml::PageWidthMm;
    // Example: on the 300 dpi PDF writer with fit 1, one page pixel becomes 300/96 ≈ 3.1 device
    // dots.
    painter.scale(fit * device->logicalDpiX() / 96.0, fit * device->logicalDpiY() / 96.0);
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    // 0 means the first or last page; a toPage past the end is clamped to pageCount.
    const int last = toPage > 0 ? std::min(toPage, pageCount()) - 1 : pageCount() - 1;
    for (int p = first; p <= last; ++p) {
        // A new page only between pages, since the device starts on one.
        if (p > first && !device->newPage())
            return false;
        paintPage(painter, p);
    }
    return painter.end();
}

std::unique_ptr<QTextDocument> TReportDocument::flowDocument() const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(reportFont());
    // The break markers are HTML comments, so the body flows on without them.
    doc->setHtml(FHtml.pageHeader + FHtml.body);
    doc->setMetaInformation(QTextDocument::DocumentTitle, FHtml.title);
    return doc;
}

QString TReportDocument::Suffix(TFormat format)
{
    switch (format) {
    case fmPdf:
        return QStringLiteral("pdf");
    case fmHtml:
        return QStringLiteral("html");
    case fmOdt:
        return QStringLiteral("odt");
    }
    // Reached only for a value outside the enum.
    return {};
}

bool TReportDocument::write(TFormat format, const QString &fileName) const
{
    // The writers close their device: they write into memory, and the file is
    // replaced in one step, so a failed write leaves an existing file as it was.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool ok = false;
    if (format == fmPdf) {
        QPdfWriter writer(&buffer);
        // print scales the 96-dpi page pixels up to this resolution.
        writer.setResolution(300);
        writer.setTitle(FHtml.title);
        writer.setCreator(QStringLiteral("Tallowby"));
        ok = print(&writer);
    } else {
        // HTML and ODT get the flowing document, with no pages.
        QTextDocumentWriter writer(&buffer, format == fmHtml ? QByteArrayLiteral("HTML") : QByteArrayLiteral("ODF"));
        ok = writer.write(flowDocument().get());
    }
    if (!ok)
        return false;
    QSaveFile file(fileName);
    // commit replaces the file only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(buffer.data()) == buffer.data().size() && file.commit();
}

bool ExportReport(const TReportDocument &report, TReportDocument::TFormat format, const QString &fileName,
                  const std::function<bool(const QString &fileName)> &confirmOverwrite)
{
    if (fileName.isEmpty())
        return false;
    // An existing file is left alone unless a confirmation callback is given and says yes.
    if (QFileInfo::exists(fileName) && !(confirmOverwrite && confirmOverwrite(fileName)))
        return false;
    return report.write(format, fileName);
}
