#include "uikit/PictureReadAhead.h"

#include "uikit/ProgramResource.h"

namespace uikit {

PictureReadAhead::PictureReadAhead(unsigned resourceId)
    : m_resourceId(resourceId)
{
    // The path needs the application object, so it is found here, on the creating thread.
    std::packaged_task<QImage()> read([path = ResourceImagePath(resourceId)] { return ReadShippedPng(path); });
    m_picture = read.get_future();
    m_reader = std::jthread(std::move(read));
}

QImage PictureReadAhead::take()
{
    if (!m_picture.valid())
        return LoadResourceImage(m_resourceId);
    return m_picture.get();
}

}  // namespace uikit
