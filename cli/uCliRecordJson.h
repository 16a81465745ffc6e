#pragma once

// Records as JSON objects keyed by their field names, for the command-line client. Secrets
// (passwords, tokens) are never written; reading leaves missing fields at their zero value and
// rejects a field of the wrong JSON type.

#include "link/DataUnit.h"

#include <QJsonObject>
#include <QString>

namespace cli {

QJsonObject ToJson(const TMeInfo& Info);
QJsonObject ToJson(const TRoomItem& Room);
QJsonObject ToJson(const TMessageItem& Item);
QJsonObject ToJson(const TOrderItem& Item);
QJsonObject ToJson(const TPhoneMesItem& Item);
QJsonObject ToJson(const TMusicItem& Item);

// Every record's fields with their JSON types, one record a line.
QString RecordFieldsHelp();

// False with `Error` naming the field when a field has the wrong type.
bool FromJson(const QJsonObject& o, TMessageItem& Item, QString& Error);
bool FromJson(const QJsonObject& o, TOrderItem& Item, QString& Error);
bool FromJson(const QJsonObject& o, TPhoneMesItem& Item, QString& Error);
bool FromJson(const QJsonObject& o, TMusicItem& Item, QString& Error);
bool FromJson(const QJsonObject& o, TFileItem& Item, QString& Error);

} // namespace cli
