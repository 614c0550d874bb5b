/*
 * Renders a TReportDataSet as HTML. The template is split into named bands, and each band is cut
 * into literal, variable and value segments. FillReportTemplate reads the margins, maps band names
 * to parsed bands and walks types, groups and rows in a fixed nesting order. Each band it writes
 * gets a TScope holding the row, sums, group, type and line number in force. TFiller replaces
 * segments from that scope and from the report variables. A band absent from the template writes
 * nothing.
 */
#include "ledger/report_html.h"

#include "ledger/colors.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <map>

// Q_INIT_RESOURCE may not be used inside a namespace, hence this free function. It registers the
// built-in templates before a file under ":/reports" is opened.
static void initReportTemplates() { Q_INIT_RESOURCE(report_templates); }

namespace {

// A "break" band goes before each row that follows a multiple of this many data rows.
constexpr int kRowsPerTable = 50;

enum class TSegKind { Text, Variable, Value };

struct TSegment
{
    TSegKind kind;
    QString text;   // literal, variable name or value name
    QString format; // of a value
};

using TBand = QList<TSegment>;

// Cuts a band into literal text, [variables] and {values}. A bracket that does not
// close stays literal.
TBand parseBand(const QString &source)
{
    TBand band;
    QString literal;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('[') || c == QLatin1Char('{')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('}');
            const qsizetype end = source.indexOf(close, i + 1);
            const qsizetype nextOpen = source.indexOf(c, i + 1);
            // A bracket opens a segment only when its close exists and no second opener of the
            // same kind comes first. In "a [b [c] d" the first "[" stays literal and "[c]" becomes
            // the variable c.
            if (end > i && (nextOpen < 0 || nextOpen > end)) {
                if (!literal.isEmpty())
                    band.append({TSegKind::Text, literal, {}});
                literal.clear();
                const QString inner = source.mid(i + 1, end - i - 1);
                if (c == QLatin1Char('['))
                    band.append({TSegKind::Variable, inner, {}});
                else {
                    // "{left:money_blank}" gives the value left with the format money_blank.
                    // Without a colon the format is empty.
                    const qsizetype colon = inner.indexOf(QLatin1Char(':'));
                    band.append({TSegKind::Value, colon < 0 ? inner : inner.left(colon),
                                 colon < 0 ? QString() : inner.mid(colon + 1)});
                }
                i = end;
                continue;
            }
        }
        literal += c;
    }
    if (!literal.isEmpty())
        band.append({TSegKind::Text, literal, {}});
    return band;
}

QString escaped(const QString &text)
{
    QString html = text.toHtmlEscaped();
    // "\r\n" is replaced first so a Windows line end gives one <br>, not two.
    html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

QString formatMoney(Money m, const QString &format)
{
    // Any other format, the empty one included, uses the label form.
    if (format == QLatin1String("money_blank"))
        return m.formatGrid(QLocale()).trimmed();
    return m.formatLabel(QLocale());
}

// The fill of the colour shape: the group's colour, or white (the window colour) without one.
QString cssColor(const QString &colorText)
{
    const TColor c = stringToColorOr(colorText, clWindow);
    // A system colour prints white. Any other is written from its RGB part, low byte first, so
    // 0x0000FF gives "#ff0000".
    if (isSystemColor(c))
        return QStringLiteral("#ffffff");
    const TColor rgb = colorRgbPart(c);
    return QStringLiteral("#%1%2%3")
        .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

// What a band may refer to. The row is set only in data bands; the sums in headers, footers and
// the summary; the group inside a group. The line counts data rows from 1 and is 0 elsewhere.
struct TScope
{
    const TReportRow *row = nullptr;
    const TReportSums *sums = nullptr;
    const TReportGroup *group = nullptr;
    std::optional<qint64> ctypeid;
    int line = 0;
};

// An unknown field gives an empty string, and tcount ignores the format. Under leftonly and over,
// a left of -5 prints nothing and 5 respectively; zero counts as left.
QString sumValue(const TReportSums &s, const QString &field, const QString &format)
{
    if (field == QLatin1String("tcount"))
        return QLocale().toString(s.tcount);
    Money m;
    if (field == QLatin1String("inflow"))
        m = s.inflow;
    else if (field == QLatin1String("outflow"))
        m = s.outflow;
    else if (field == QLatin1String("inflowYTD"))
        m = s.inflowYTD;
    else if (field == QLatin1String("outflowYTD"))
        m = s.outflowYTD;
    else if (field == QLatin1String("net"))
        m = s.net();
    else if (field == QLatin1String("budget"))
        m = s.budget;
    else if (field == QLatin1String("carried"))
        m = s.carried;
    else if (field == QLatin1String("spent"))
        m = s.spent;
    else if (field == QLatin1String("planned"))
        m = s.planned;
    else if (field == QLatin1String("left"))
        m = s.left;
    // Left or over, each in a column of its own: the other stays empty.
    else if (field == QLatin1String("leftonly"))
        return s.left < Money() ? QString() : formatMoney(s.left, format);
    else if (field == QLatin1String("over"))
        return s.left < Money() ? formatMoney(-s.left, format) : QString();
    else
        return {};
    return formatMoney(m, format);
}

QString rowValue(const TReportRow &r, const QString &field, const QString &format)
{
    if (field == QLatin1String("tdate"))
        return QLocale().toString(r.tdate, QLocale::ShortFormat);
    if (field == QLatin1String("name"))
        return escaped(r.name);
    if (field == QLatin1String("notes"))
        return escaped(r.notes);
    if (field == QLatin1String("groupname"))
        return escaped(r.groupname);
    // The row is wrapped in one-row sums so money fields, tcount and net share sumValue. The row's
    // net is then its inflowYTD minus its outflowYTD.
    TReportSums one;
    one.add(r);
    return sumValue(one, field, format);
}

class TFiller
{
public:
    // Holds a reference to variables, which must outlive the filler.
    TFiller(const TReportVariables &variables, const QDateTime &now) : FVariables(variables), FNow(now) {}

    void append(QString &out, const TBand &band, const TScope &scope) const
    {
        for (const TSegment &s : band) {
            switch (s.kind) {
            case TSegKind::Text:
                out += s.text;
                break;
            case TSegKind::Variable:
                out += variable(s.text, scope);
                break;
            case TSegKind::Value:
                out += value(s, scope);
                break;
            }
        }
    }

private:
    QString variable(const QString &name, const TScope &scope) const
    {
        if (name == QLatin1String("DATE"))
            return QLocale().toString(FNow.date(), QLocale::ShortFormat);
        if (name == QLatin1String("TIME"))
            return QLocale().toString(FNow.time(), QLocale::ShortFormat);
        // Texts from the variables are escaped. The scope's ctypeid lets a type header name its
        // type.
        if (const std::optional<QString> v = FVariables.value(name, scope.ctypeid))
            return escaped(*v);
        // Page numbers and unknown names stay for the page layout.
        return QLatin1Char('[') + name + QLatin1Char(']');
    }

    QString value(const TSegment &s, const TScope &scope) const
    {
        if (s.text == QLatin1String("row_bg"))
            return scope.line % 2 == 1 ? QStringLiteral("#c0c0c0") : QStringLiteral("transparent");
        if (s.text == QLatin1String("group"))
            return scope.group ? escaped(scope.group->key) : QString();
        // The group key is read as colour text, which gives a real colour where groups are keyed
        // by backcolor.
        if (s.text == QLatin1String("group_color"))
            return cssColor(scope.group ? scope.group->key : QString());
        if (s.text.startsWith(QLatin1String("sum.")))
            return scope.sums ? sumValue(*scope.sums, s.text.mid(4), s.format) : QString();
        return scope.row ? rowValue(*scope.row, s.text, s.format) : QString();
    }

    const TReportVariables &FVariables;
    QDateTime FNow;
};

} // namespace

QString ReportTemplateText(TReportTemplate kind)
{
    initReportTemplates();
    // The resource name is lowered, so Budget reads ":/reports/rep_budget.html". An empty result
    // means the file is missing or could not be opened.
    QFile file(QStringLiteral(":/reports/%1.html").arg(ReportResourceName(kind).toLower()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

TReportHtml FillReportTemplate(const QString &templateText, const TReportDataSet &data,
                               const TReportVariables &variables, const QDateTime &now)
{
    TReportHtml html;
    std::map<QString, TBand> bands;
    static const QRegularExpression bandRe(QStringLiteral("<!--band (\\w+)-->"));
    static const QRegularExpression pageRe(QStringLiteral("<!--page ([^>]*)-->"));
    // Only "key=number" pairs for left, top, right or bottom change the margins. Other keys are
    // ignored, and absent ones keep their default.
    if (const auto page = pageRe.match(templateText); page.hasMatch()) {
        static const QRegularExpression pairRe(QStringLiteral("(\\w+)=([0-9.]+)"));
        for (auto it = pairRe.globalMatch(page.captured(1)); it.hasNext();) {
            const auto m = it.next();
            const double v = m.captured(2).toDouble();
            const QString k = m.captured(1);
            if (k == QLatin1String("left"))
                html.marginsMm.setLeft(v);
            else if (k == QLatin1String("top"))
                html.marginsMm.setTop(v);
            else if (k == QLatin1String("right"))
                html.marginsMm.setRight(v);
            else if (k == QLatin1String("bottom"))
                html.marginsMm.setBottom(v);
        }
    }
    QString name;
    qsizetype from = -1;
    // Each band runs from the end of its marker to the start of the next marker, or to the end of
    // the text. Text before the first marker belongs to no band, and a name used twice keeps its
    // last band.
    for (auto it = bandRe.globalMatch(templateText);; ) {
        const bool more = it.hasNext();
        // After the last match m is empty; the step only closes the pending band and then stops.
        const auto m = more ? it.next() : QRegularExpressionMatch();
        if (from >= 0)
            bands[name] = parseBand(templateText.mid(from, (more ? m.capturedStart() : templateText.size()) - from));
        if (!more)
            break;
        name = m.captured(1);
        from = m.capturedEnd();
    }
    auto band = [&bands](const char *n) -> const TBand * {
        const auto it = bands.find(QLatin1String(n));
        return it == bands.end() ? nullptr : &it->second;
    };

    const TFiller filler(variables, now);
    auto put = [&](QString &out, const char *n, const TScope &scope) {
        if (const TBand *b = band(n))
            filler.append(out, *b, scope);
    };
    // The page header and footer see the first type's ctypeid, so a type variable there has a
    // value.
    const TScope first{nullptr, nullptr, nullptr,
                       data.types.isEmpty() ? std::nullopt : data.types.first().ctypeid, 0};
    put(html.pageHeader, "page_header", first);
    put(html.pageFooter, "page_footer", first);

    QString &body = html.body;
    // Reserves a rough 256 characters per row, plus room for the fixed bands, so the body rarely
    // regrows.
    body.reserve(256 * (data.rowCount() + 8));
    put(body, "begin", first);
    int line = 0;
    for (const TReportTypeGroup &type : data.types) {
        put(body, "type_header", {nullptr, &type.sums, nullptr, type.ctypeid, 0});
        for (const TReportGroup &group : type.groups) {
            put(body, "group_header", {nullptr, &group.sums, &group, type.ctypeid, 0});
            for (const TReportRow &row : group.rows) {
                // Many short tables lay out and draw in a time that grows with the rows;
                // one long table does not.
                if (line > 0 && line % kRowsPerTable == 0)
                    put(body, "break", {nullptr, nullptr, &group, type.ctypeid, line});
                // The line is incremented before the data band, numbering rows from 1 across the
                // whole report. A break therefore comes before rows 51, 101 and so on, whatever
                // the group boundaries.
                put(body, "data", {&row, nullptr, &group, type.ctypeid, ++line});
            }
            put(body, "group_footer", {nullptr, &group.sums, &group, type.ctypeid, 0});
        }
        put(body, "type_footer", {nullptr, &type.sums, nullptr, type.ctypeid, 0});
    }
    // The summary carries no type, so a type variable there names none.
    put(body, "summary", {nullptr, &data.total, nullptr, std::nullopt, 0});
    put(body, "end", first);
    return html;
}
