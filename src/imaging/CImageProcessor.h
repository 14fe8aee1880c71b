#pragma once
// An operation on a source image (not owned) that writes its result into a target image or
// back into the source.

class CDib;

class CImageProcessor {
public:
    explicit CImageProcessor(CDib* source) : m_source(source) {}
    virtual ~CImageProcessor() = default;

    // Writes the result into target. 0 when the source is empty or the target cannot be made.
    virtual int ProcessTo(CDib& target) = 0;
    // Replaces the source by the result.
    virtual int Process() = 0;

protected:
    // Right-angle turns of the source into target (any depth); 0 when target cannot be made.
    int RotateClockwise90(CDib& target) const;
    int Rotate180(CDib& target) const;
    int RotateCounterClockwise90(CDib& target) const;
    // Dispatches modes 1 (clockwise), 2 (half) and 3 (counter-clockwise).
    int RotateRightAngle(CDib& target, int mode) const;

    CDib* m_source;
};
