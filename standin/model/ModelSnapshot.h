#pragma once
// The whole business data as one JSON document, for the data folder: companies with their
// departments, users, settings sets with their export templates, invoices, bills, scanned pages
// and the check rules. Tokens, SMS challenges and the reference dictionaries are not kept: after
// a restart users sign in again and the dictionaries are the built-in ones.

#include "standin/model/ServiceModel.h"

#include <QJsonObject>

namespace standin::model {

QJsonObject Snapshot(const ModelData& data);
// Replaces the tables of data with those of the snapshot; false when it is not one of ours.
bool Restore(const QJsonObject& snapshot, ModelData& data);

}  // namespace standin::model
