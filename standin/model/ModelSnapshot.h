#pragma once
// The whole business data as one JSON document, for the data folder: companies with their
// departments, users, settings sets with their export templates, invoices, bills, scanned pages
// and the check rules. Tokens, SMS challenges and the reference dictionaries are not kept: after
// a restart users sign in again and the dictionaries are the built-in ones.

#include "standin/model/ServiceModel.h"

#include <QByteArray>
#include <QJsonObject>

namespace standin::model {

// The document as the data folder writes it: the smaller tables as an indented JSON document, and
// the tables that grow with the service's use a record a line, written straight to text. The size
// of the document before a change makes room for the document at once.
QByteArray SnapshotText(const ModelData& data, qsizetype expectedSize = 0);
QJsonObject Snapshot(const ModelData& data);
// Replaces the tables of data with those of the snapshot; false when it is not one of ours.
bool Restore(const QJsonObject& snapshot, ModelData& data);

}  // namespace standin::model
