#pragma once
// Every image the program creates is a CRawImage; it adds nothing to CDib.

#include "imaging/CDib.h"

class CRawImage : public CDib {
public:
    CRawImage() = default;
    CRawImage(const CRawImage& other) = default;
    explicit CRawImage(const CDib& other) : CDib(other) {}
    CRawImage& operator=(const CRawImage& other) = default;
    ~CRawImage() override;
};
