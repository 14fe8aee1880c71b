#pragma once
// An operation on a source image (not owned) that writes its result into a target image or
// back into the source.

#include <optional>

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
    // What a turner does before any turn by an angle: 0 for an empty source, Process() when the
    // target is the source, modes 1-3 as right-angle turns, and 1 with the target untouched for
    // an angle too small to matter. Empty when the angle is left to turn.
    std::optional<int> TurnWithoutAngle(CDib& target, int mode, double angle);

    CDib* m_source;
};
