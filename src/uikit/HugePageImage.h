#pragma once
// Images whose pixels lie on transparent huge pages. Writing a freshly allocated large image
// takes one page fault per 4 KiB page; on virtual machines these cost more than decoding the
// pixels (a 1921x1236 picture: 2,300 faults, about half of its PNG decoding time). With huge
// pages it takes a handful. Where the kernel gives no huge pages the image is an ordinary one.

#include <QImage>
#include <QSize>

namespace uikit {

// An uninitialised image of that size and format, laid out as QImage(size, format) lays it out
// and owning its pixel buffer; a null image when the size is empty, the format invalid or the
// memory is not there.
QImage AllocateHugePageImage(QSize size, QImage::Format format);

}  // namespace uikit
