#pragma once
// The bill pages offer themselves to the page switcher. main.cpp calls this once before the
// application starts.

namespace reimburse {

void RegisterReimbursePages();

}  // namespace reimburse
