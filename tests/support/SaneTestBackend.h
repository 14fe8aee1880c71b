#pragma once
// SANE's test backend in a private configuration folder under the isolated root, so scanner
// tests see only the test device and never the machine's real or network scanners.
//
// SANE reads the folder's name once per process: call UseSaneTestFolder before the first SANE
// session. dll.conf and test.conf are read at every session start (sane_init): write them, then
// start the scanner.

#include <QString>

namespace testsupport {

// Points SANE_CONFIG_DIR at the private folder (created) and returns it.
QString UseSaneTestFolder();

// Writes dll.conf naming only the test backend (or no backend at all) and a test.conf with that
// many colour devices, 8 bits, a 20 x 15 mm page and the extra lines given.
void ConfigureSaneTestBackend(int devices, const QString& extra = {}, bool withBackend = true);

}  // namespace testsupport
