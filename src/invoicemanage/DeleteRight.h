#pragma once
// The right to delete invoices, opened for the whole program run by an SMS code the service
// accepted: it holds for 600 seconds of the program clock, whichever company is shown, and every
// deletion within that time sends the accepted code and its session again. The code and the
// session live in memory only and are never logged. GUI thread only.

#include <QString>

inline constexpr int kDeleteRightSeconds = 600;

// Seconds left of the right as last counted; above 0 while the right holds.
extern int theDeleteRightSeconds;
// The SMS code the service accepted; sent with every deletion.
extern QString theDeleteMobileCode;
// The session the last code request returned; sent with the code check and every deletion.
extern QString theDeleteSession;

// The service accepted `code`: the right holds from now for kDeleteRightSeconds.
void OpenDeleteRight(const QString& code);
// Counts the right down by the program clock and returns the seconds left (0 once it ended).
int CountDeleteRight();
