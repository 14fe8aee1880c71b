#pragma once
// Turns by quarter and half turns or by any angle in radians (positive turns clockwise as
// seen), with optional bilinear interpolation, onto the source's size or the turned picture's
// bounding box, with a white or black background.

#include "imaging/CImageProcessor.h"

class CRotateProcessor : public CImageProcessor {
public:
    explicit CRotateProcessor(CDib* source) : CImageProcessor(source) {}

    void SetAngle(double radians) { m_angle = radians; }
    void SetMode(int mode) { m_mode = mode; }
    void SetInterpolate(int interpolate) { m_interpolate = interpolate; }
    void SetKeepSize(int keepSize) { m_keepSize = keepSize; }
    void SetFillMode(int fillMode) { m_fillMode = fillMode; }

    int ProcessTo(CDib& target) override;
    int Process() override;

private:
    int TurnByAngle(CDib& target) const;

    double m_angle = 0.0;
    int m_mode = 0;
    int m_interpolate = 1;
    int m_keepSize = 1;
    int m_fillMode = 1;
};
