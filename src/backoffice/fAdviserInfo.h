#pragma once

// The contact list's look-up of a customer's wealth adviser ("所属财富顾问"): the market class,
// the adviser and the funds of the customer's record in an information box. The back-office
// connection is opened for it and closed afterwards.

#include <QString>

class QWidget;

void ShowAdviserInfo(const QString& CustomerId, QWidget* Parent = nullptr);
