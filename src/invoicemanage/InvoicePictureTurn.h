#pragma once
// 左转 and 右转 of the invoice dialogs on the invoice's own picture: the service keeps the angle.

#include <QString>

#include <optional>

class QWidget;

// Tells the service, off the GUI thread with `dialog` disabled meanwhile, the angle the picture
// of invoice `invId` takes after a quarter turn from `angle` (a negative angle counts as 0): left
// adds 90 degrees, right takes 90 away. `inputType` names the list the invoice came from. Gives
// the new angle, or nothing when the service refused (its failure is shown in an error box).
std::optional<int> StoreQuarterTurn(QWidget& dialog, int invId, int angle, bool left, const QString& inputType);
