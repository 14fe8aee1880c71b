#pragma once
// A shipped picture read on a worker thread from the moment a screen is built, so that its
// decoding runs beside the rest of the screen's construction and showing; the screen takes it
// when it first paints. The worker only decodes the file into a QImage of its own and touches
// nothing else; the object joins it when destroyed.

#include <QImage>

#include <thread>

namespace uikit {

class PictureReadAhead
{
public:
    // Starts reading the picture with that resource number (see LoadResourceImage).
    explicit PictureReadAhead(unsigned resourceId);
    ~PictureReadAhead();
    PictureReadAhead(const PictureReadAhead&) = delete;
    PictureReadAhead& operator=(const PictureReadAhead&) = delete;

    // The picture, once read: waits for the worker the first time. A null image when the picture
    // is missing or unreadable.
    const QImage& picture();

private:
    QImage m_picture;
    std::jthread m_reader;  // declared last: joined before the picture it writes goes
};

}  // namespace uikit
