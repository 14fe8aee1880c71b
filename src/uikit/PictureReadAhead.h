#pragma once
// A shipped picture read on a worker thread from the moment this object exists, so that decoding
// a large picture overlaps whatever the GUI thread does meanwhile (the sign-in background is a
// 1921x1236 PNG whose decoding takes about as long as the rest of the dialog's start).
// Create it after the QApplication exists; the worker is joined when the object dies.

#include <QImage>
#include <QString>

#include <future>
#include <thread>

namespace uikit {

class PictureReadAhead
{
public:
    explicit PictureReadAhead(unsigned resourceId);
    ~PictureReadAhead() = default;
    PictureReadAhead(const PictureReadAhead&) = delete;
    PictureReadAhead& operator=(const PictureReadAhead&) = delete;

    // The picture, waiting for the worker when it has not finished; a null image when it is
    // missing or unreadable. The read-ahead serves one call; later calls read the file again.
    QImage take();

private:
    const unsigned m_resourceId;
    std::future<QImage> m_picture;
    std::jthread m_reader;
};

}  // namespace uikit
