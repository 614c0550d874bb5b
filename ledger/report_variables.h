#pragma once
// The words in square brackets of the report templates: titles, column titles and
// the period lines, translated with the main window's and the data module's texts.
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "ledger/business_model.h"
#include "ledger/report_data.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// What the period lines are made of, as the main window shows it.
struct TReportPeriod
{
    QString reportCaption;   // a caller's own period line; wins when not empty
    QDate calendarDate;      // the calendar's day
    std::optional<QDate> dayView; // the day of the day view
    QString search;          // the transactions search box
};

class TReportVariables
{
public:
    explicit TReportVariables(TReportPeriod period);
    ~TReportVariables();

    // The value of a variable; nullopt for a name the report leaves to the renderer
    // ([DATE], [PAGE#], ...). ctypeid is the current row's type (for "ctypeidname").
    std::optional<QString> value(const QString &name, std::optional<qint64> ctypeid = std::nullopt) const;

    // The title handed to the report ("Transactions", "Monthly Summary", ...).
    QString title(TReportTemplate kind) const;

    static QString MonthText(const QDate &date);

private:
    QString main(quint16 key) const;
    QString dm(int key, const char *english) const;

    TReportPeriod FPeriod;
    struct TTexts;
    std::unique_ptr<TTexts> FTexts;
};
