#pragma once

// Statements of the login log of one account and of the chart of customers online per day, and
// the day numbers the chart's read-out shows.

#include "shell/uSqlDialect.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <optional>

struct TLoginValues;
class QSqlQuery;

// The account's stays online, newest first; within the days from Start to End when given.
TSqlText LoginLogSql(const QString& OperId, std::optional<QPair<QDate, QDate>> Days = {});
// Their number.
TSqlText LoginLogCountSql(const QString& OperId, std::optional<QPair<QDate, QDate>> Days = {});

// Customers online per day from Start to End: columns num and uplogindate (the day at 0:00).
// Only accounts with a customer record count, each once a day; the customers are those of
// `BOperId` when given, else an adviser's own.
TSqlText LoginChartSql(const TSqlDialect& Dialect, const TLoginValues& User, const QString& BOperId,
                       const QDate& Start, const QDate& End);
// The chart's points, days ascending.
QList<QPair<QDate, int>> ReadLoginChart(QSqlQuery& Result);

// A date and time as a day number counted from 30 December 1899, the time as its fraction.
double DayNumber(const QDateTime& When);
