#pragma once
// The program's general error report: errors nothing else handled end up here.
// The GUI installs a handler that shows a window; without one they go to stderr.
#include <QString>
#include <functional>

using TErrorReportHandler = std::function<void(const QString &message, const QString &details)>;

void setErrorReportHandler(TErrorReportHandler handler);
void reportError(const QString &message, const QString &details = {});
