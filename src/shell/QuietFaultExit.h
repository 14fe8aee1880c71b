#pragma once
// Once the main window has closed, a fault in the remaining shutdown ends the process quietly
// instead of producing a crash report. Never installed while the program is working.

class QuietFaultExit
{
public:
    static void Install();
    static bool IsInstalled();
};
