#pragma once
// The administration pages offer themselves to the page switcher. main.cpp calls this once
// before the application starts.

namespace admin {

void RegisterAdminPages();

}  // namespace admin
