/*
 * Supplies the report titles and the translated texts and period captions that templates name as
 * "[Name]" variables. The texts come from two translatable sections built for each
 * TReportVariables instance. main reads the window's section; dm reads the data module's, with an
 * English fallback. value answers a name from the period, the row's type or a fixed table. It
 * returns nullopt for unknown names, which TFiller then leaves in the text.
 */
#include "ledger/report_variables.h"

#include <QLocale>
#include <map>

// The texts the reports use, translated with the main window's section or the data
// module's: the same words whoever prints, the window or the command line.
struct TReportVariables::TTexts
{
    // Each key gets its own TMessageText, handed to Texts().message, before StartTranslation runs
    // once for the whole section.
    struct TSection : public TTranslatableObject
    {
        std::map<quint16, std::unique_ptr<TMessageText>> texts;
        TSection(const QString &name, std::initializer_list<quint16> keys) : TTranslatableObject(name)
        {
            for (quint16 key : keys) {
                auto m = std::make_unique<TMessageText>(name, key);
                Texts().message(*m);
                texts.emplace(key, std::move(m));
            }
            StartTranslation();
        }
    };
    // Only keys listed here can be read: main uses at(), which throws std::out_of_range for any
    // other key.
    TSection main{QStringLiteral("TfmMain"),
                  {29075, 29078, 29081, 29094, 29095, 29096, 29097, 29121, 29123, 29130, 29131, 29132, 29133, 29134,
                   29135, 29136, 29137, 29600, 29604, 29605, 29606, 29607, 29631, 29632}};
    TSection dm{QString::fromLatin1(DmTextSection), {30003, 30004, 30005, 30006, 30007, 30036, 30037, 30043, 30044, 30045}};
};

// Each instance builds its own TTexts, so both sections are made and translated when the variables
// are constructed.
TReportVariables::TReportVariables(TReportPeriod period)
    : FPeriod(std::move(period)), FTexts(std::make_unique<TTexts>())
{
}

// Defaulted here, where TTexts is a complete type, so the unique_ptr can delete it.
TReportVariables::~TReportVariables() = default;

QString TReportVariables::main(quint16 key) const { return FTexts->main.texts.at(key)->text(); }

QString TReportVariables::dm(int key, const char *english) const
{
    const auto it = FTexts->dm.texts.find(quint16(key));
    const QString text = it != FTexts->dm.texts.end() ? it->second->text() : QString();
    // An unlisted key or an empty translation falls back to the English text.
    return text.isEmpty() ? QString::fromUtf8(english) : text;
}

QString TReportVariables::MonthText(const QDate &date)
{
    // The full month name and four-digit year in the default locale, used by the period captions.
    return QLocale().toString(date, QStringLiteral("MMMM, yyyy"));
}

std::optional<QString> TReportVariables::value(const QString &name, std::optional<qint64> ctypeid) const
{
    const QDate month(FPeriod.calendarDate.year(), FPeriod.calendarDate.month(), 1);
    if (name == QLatin1String("period")) {
        // A caption set for the period replaces the whole text, search included.
        if (!FPeriod.reportCaption.isEmpty())
            return FPeriod.reportCaption;
        QString text = FPeriod.dayView ? QLocale().toString(*FPeriod.dayView, QLocale::ShortFormat) : MonthText(month);
        if (!FPeriod.search.isEmpty())
            text += QStringLiteral(", %1 \"%2\"").arg(main(29081), FPeriod.search);
        return text;
    }
    if (name == QLatin1String("period1"))
        return MonthText(month);
    if (name == QLatin1String("period2")) {
        // Going back 365 days from the first of month M lands in month M of the year before: on
        // day 1, or day 2 when the span holds a leap day. That month's first, plus one month,
        // starts the twelve months ending with the shown one.
        const QDate back = month.addDays(-365);
        const QDate first = QDate(back.year(), back.month(), 1).addMonths(1);
        return QStringLiteral("%1, %2 %3").arg(MonthText(month), main(29121), MonthText(first));
    }
    if (name == QLatin1String("ctypeidname")) {
        QString type;
        // Only types 10 and 20 are named. Any other type, or none, leaves the text empty after the
        // label.
        if (ctypeid == 10)
            type = dm(30036, "Income");
        else if (ctypeid == 20)
            type = dm(30037, "Expense");
        return QStringLiteral("%1: %2").arg(main(29123), type);
    }
    if (name == QLatin1String("ReportTitleCategoriesYTD"))
        return QStringLiteral("%1 ( %2)").arg(main(29096), main(29078));
    if (name == QLatin1String("ReportTitleCategoriesLast12"))
        return QStringLiteral("%1 ( %2)").arg(main(29096), main(29094));

    // A mainKey of 0 marks a data-module text, read with its English fallback.
    struct TFixed
    {
        const char *name;
        quint16 mainKey;
        int dmKey;
        const char *english;
    };
    static const TFixed fixed[] = {
        {"ReportTitleCategoriesColor", 29095, 0, nullptr},
        {"Transactions", 29075, 0, nullptr},
        {"Monthly Summary", 29097, 0, nullptr},
        {"Monthly Summary by Categories", 29096, 0, nullptr},
        {"DateH", 0, 30003, "Date"},
        {"Category", 0, 30004, "Category"},
        {"Notes", 0, 30005, "Notes"},
        {"In", 0, 30006, "In"},
        {"Out", 0, 30007, "Out"},
        // The main window's own texts; the data module's (30012, 30010) read the same.
        {"CountN", 29137, 0, nullptr},
        {"Group", 29136, 0, nullptr},
        {"YTD In", 0, 30043, "YTD In"},
        {"YTD Out", 0, 30045, "YTD Out"},
        {"YTD Net", 0, 30044, "YTD Net"},
        {"Total", 29130, 0, nullptr},
        {"PageN", 29131, 0, nullptr},
        {"of", 29132, 0, nullptr},
        {"Total by group", 29133, 0, nullptr},
        {"Total by type", 29134, 0, nullptr},
        {"Grand Total", 29135, 0, nullptr},
        {"ReportTitleBudget", 29631, 0, nullptr},
        {"Budget", 29600, 0, nullptr},
        {"Carried in", 29604, 0, nullptr},
        {"Spent", 29605, 0, nullptr},
        {"Planned", 29606, 0, nullptr},
        {"Left", 29607, 0, nullptr},
        {"Over", 29632, 0, nullptr},
    };
    // The first entry with a matching name wins.
    for (const TFixed &f : fixed)
        if (name == QLatin1String(f.name))
            return f.mainKey ? main(f.mainKey) : dm(f.dmKey, f.english);
    return std::nullopt;
}

// The month and year budget reports share one title.
QString TReportVariables::title(TReportTemplate kind) const
{
    switch (kind) {
    case TReportTemplate::Transactions:
        return main(29075);
    case TReportTemplate::CategoriesSimple:
        return main(29096);
    case TReportTemplate::Categories:
        return main(29097);
    case TReportTemplate::Categories12Months:
        return main(29094);
    case TReportTemplate::CategoriesGroup:
        return main(29095);
    case TReportTemplate::Budget:
    case TReportTemplate::BudgetYear:
        return main(29631);
    }
    return {};
}
