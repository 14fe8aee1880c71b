#pragma once
// Texts paired with the key they belong to, as the field editor's rows hold them.

#include <QString>
#include <utility>
#include <vector>

using KeyedText = std::pair<QString, QString>;  // key, text
using KeyedTexts = std::vector<KeyedText>;
