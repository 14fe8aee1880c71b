/*
 * Maps an index to a resource image, range-checked first because std::array's operator[] checks
 * nothing.
 */
#include "uikit/StatusIcons.h"

#include "uikit/ProgramResource.h"

namespace uikit {

QImage LoadStatusIcon(int index)
{
    if (index < 0 || index >= kStatusIconCount)
        return {};
    return LoadResourceImage(kStatusIconResources[static_cast<size_t>(index)]);
}

}  // namespace uikit
