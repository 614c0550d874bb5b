#include "report_paper.h"

TPaper PaperOfLocale(const QLocale &locale)
{
    // Mexico and others use Letter too, but only these two are asked for: anywhere else
    // A4 is what a shop sells, and what the printer driver expects.
    const QLocale::Territory t = locale.territory();
    return t == QLocale::UnitedStates || t == QLocale::Canada ? TPaper::Letter : TPaper::A4;
}

TPaper PaperOfEnvironment(const QLocale &locale)
{
    for (const char *variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        // "de_DE.UTF-8@euro": the codeset and the modifier say nothing about paper.
        const QLocale named(value.section(u'.', 0, 0).section(u'@', 0, 0));
        if (named.territory() != QLocale::AnyTerritory && value.contains(u'_'))
            return PaperOfLocale(named);
        break;
    }
    return PaperOfLocale(locale);
}

QSizeF PaperSizeMm(TPaper paper)
{
    return paper == TPaper::A4 ? QSizeF(210.0, 297.0) : QSizeF(215.9, 279.4);
}

QString PaperName(TPaper paper)
{
    return paper == TPaper::A4 ? QStringLiteral("a4") : QStringLiteral("letter");
}

std::optional<TPaper> PaperByName(const QString &name)
{
    for (TPaper p : {TPaper::A4, TPaper::Letter})
        if (name.compare(PaperName(p), Qt::CaseInsensitive) == 0)
            return p;
    return std::nullopt;
}

TPaper ChosenPaper(const QString &stored, const QLocale &locale)
{
    return PaperByName(stored).value_or(PaperOfEnvironment(locale));
}
