#pragma once
// Invoice type names for the faces, from the configuration's invoice field dictionary.

#include <QString>

// The name of the last dictionary entry whose type code is code; empty when none has it.
QString LastDictionaryTypeName(int code);
