#pragma once
// Quarter and half turns, and a deskew by a slope (the picture turns by its arc tangent).

#include "imaging/CImageProcessor.h"

class CRotator : public CImageProcessor {
public:
    explicit CRotator(CDib* source) : CImageProcessor(source) {}

    void SetAngle(double slope) { m_angle = slope; }
    void SetMode(int mode) { m_mode = mode; }

    int ProcessTo(CDib& target) override;
    int Process() override;

private:
    int DeskewTo(CDib& target) const;

    double m_angle = 0.0;
    int m_mode = 0;
};
