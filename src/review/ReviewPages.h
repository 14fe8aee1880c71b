#pragma once
// The review page offers itself to the page switcher. main.cpp calls this once before the
// application starts.

namespace review {

void RegisterReviewPages();

}  // namespace review
