#pragma once
// Filling the "%s" and "%d" placeholders of translated texts.
//
// Texts come from language files that anyone can write, so they never reach a
// printf-style call: the placeholders are filled here, by position. "%s" takes
// the next argument as text, "%d" the next argument as a whole number (or its
// text when it is not a number). "%0:s", "%1:d", ... take the argument with
// that index and let a translation reorder them. "%%" is a percent sign.
// A placeholder without an argument stays visible as written; arguments
// without a placeholder are dropped; any other "%" stays as it is.
#include <QString>
#include <QVariant>
#include <QVariantList>

QString formatMessage(const QString &text, const QVariantList &args);
