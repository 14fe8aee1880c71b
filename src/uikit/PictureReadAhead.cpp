#include "uikit/PictureReadAhead.h"

#include "uikit/ProgramResource.h"


namespace uikit {

PictureReadAhead::PictureReadAhead(unsigned resourceId)
    // The path is found here, on the constructing thread: it asks the application object.
    : m_reader([this, path = ResourceImagePath(resourceId)] { m_picture = ReadShippedPng(path); })
{
}

PictureReadAhead::~PictureReadAhead() = default;

const QImage& PictureReadAhead::picture()
{
    if (m_reader.joinable())
        m_reader.join();
    return m_picture;
}

}  // namespace uikit
