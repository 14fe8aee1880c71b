#pragma once
// Small operations of the invoice detail dialog that its zoom, rotation and picture-saving
// handlers use: the caption of the selected tab, the stored-angle arithmetic and the lookup of an
// image writer by MIME type.

#include <QByteArray>
#include <QString>

class QTabBar;
class QTabWidget;

class DetailDialogOperations {
public:
    // 0 and the selected tab's caption in text; -1 with the text unchanged when no tab is selected.
    static int GetCurTabText(const QTabBar& tabs, QString& text);
    static int GetCurTabText(const QTabWidget& tabs, QString& text);

    // Turns the angle (degrees) by the delta, modulo 360 with the sign of the dividend. Adding
    // keeps the result strictly between -360 and 360. Subtracting from an angle below the delta
    // wraps by adding 360; the result is not reduced again, so inputs outside 0..359 can leave it.
    static void AdjustAngle(int* angle, int delta, bool subtract);

    // Index of the image writer for exactly that MIME type (case-sensitive) among the writers Qt
    // offers, with its format name in format; -1 with format untouched when there is none.
    static int GetEncoderClsid(const QString& mimeType, QByteArray* format);
};
